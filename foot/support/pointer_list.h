// A growable list of untyped pointers. The list never owns what its items point to.
//
// Thread safety: an unguarded list is used by one thread at a time. A guarded list's
// GetItem, Add, Delete, Remove and IndexOf may run on several threads at once, each under
// the list's lock; its fields and SetCapacity and Grow are not guarded.
#pragma once

#include <cstdint>

#include "foot/support/object.h"

namespace foot {

class TALock;

// A list of pointers in one growable slot block, optionally guarded by a lock of its own.
class TAList : public TObject {
 public:
  // An empty list with 4 slots. A guarded list (thread_safe) has a lock of its own, named
  // "List lock", which GetItem, Add, Delete, Remove and IndexOf set and clear through
  // ThreadManager; without a registry they take the lock directly, with no bookkeeping.
  explicit TAList(bool thread_safe = false);
  ~TAList() override;
  TAList(const TAList&) = delete;
  TAList& operator=(const TAList&) = delete;
  const char* ClassName() const override { return "TAList"; }

  // Resizes the slot block to new_capacity slots; callers pass at least Count.
  void SetCapacity(int32_t new_capacity);
  // Enlarges the capacity by 4 (up to 32 slots), 16 (up to 64) or 32.
  void Grow();
  // Appends item and returns its index.
  int32_t Add(void* item);
  // The item at index; raises "Getitem index out of bounds." outside 0..Count-1.
  void* GetItem(int32_t index);
  // Removes the item at index, closing the gap, and shrinks the slot block to Count when
  // Count becomes a multiple of Delta; raises "Delete index out of bounds." outside
  // 0..Count-1.
  void Delete(int32_t index);
  // Removes the first occurrence of item; its former index, or -1.
  int32_t Remove(void* item);
  // The index of the first occurrence of item, or -1.
  int32_t IndexOf(void* item);

  void** Items = nullptr;  // the slot block: Capacity slots, the first Count in use
  int32_t Count = 0;       // the items in the list
  int32_t Capacity = 0;    // the slots in the block
  int32_t Delta = 4;       // Grow's last step; Delete shrinks at a multiple of it
  // Owned; null in an unguarded list.
  TALock* Lock = nullptr;
  // True for a guarded list.
  const bool ThreadSafe;
};

}  // namespace foot
