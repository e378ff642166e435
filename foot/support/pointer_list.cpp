#include "foot/support/pointer_list.h"

#include <cstddef>
#include <cstring>

#include "foot/platform/memory.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/thread_manager.h"

namespace foot {

namespace {

// Holds a guarded list's lock (Times 1) for one operation; an unguarded list has no lock
// and takes nothing. Release lets an operation give the lock back before it raises.
class ListLockGuard {
 public:
  explicit ListLockGuard(TALock* lock) : lock_(lock) {
    if (lock_ != nullptr) ThreadManager->SetExclusive(lock_, 1);
  }
  ~ListLockGuard() { Release(); }
  ListLockGuard(const ListLockGuard&) = delete;
  ListLockGuard& operator=(const ListLockGuard&) = delete;

  void Release() {
    if (lock_ == nullptr) return;
    TALock* lock = lock_;
    lock_ = nullptr;
    ThreadManager->ClearExclusive(lock, 1);
  }

 private:
  TALock* lock_;
};

}  // namespace

TAList::TAList(bool thread_safe)
    : Lock(thread_safe ? new TALock("List lock") : nullptr), ThreadSafe(thread_safe) {
  try {
    SetCapacity(4);
  } catch (...) {
    delete Lock;  // unregisters it: the registry must not keep a lock that never lived
    throw;
  }
}

TAList::~TAList() {
  SetCapacity(0);
  if (ThreadSafe) {
    delete Lock;
    Lock = nullptr;
  }
}

void TAList::SetCapacity(int32_t new_capacity) {
  if (new_capacity == Capacity) return;
  Items = static_cast<void**>(
      platform::ReallocMem(Items, static_cast<std::size_t>(new_capacity) * sizeof(void*)));
  Capacity = new_capacity;
}

void TAList::Grow() {
  if (Capacity > 64) {
    Delta = 32;
  } else if (Capacity > 32) {
    Delta = 16;
  } else {
    Delta = 4;
  }
  SetCapacity(Capacity + Delta);
}

int32_t TAList::Add(void* item) {
  ListLockGuard guard(Lock);
  if (Count == Capacity) Grow();
  Items[Count] = item;
  return Count++;
}

void* TAList::GetItem(int32_t index) {
  ListLockGuard guard(Lock);
  if (index < 0 || index >= Count) {
    guard.Release();
    RaiseError("Getitem index out of bounds.", "TAList.GetItem", this, false);
  }
  return Items[index];
}

void TAList::Delete(int32_t index) {
  ListLockGuard guard(Lock);
  if (index < 0 || index >= Count) {
    guard.Release();
    RaiseError("Delete index out of bounds.", "TAList.Delete", this, false);
  }
  --Count;
  if (index < Count) {
    std::memmove(Items + index, Items + index + 1,
                 static_cast<std::size_t>(Count - index) * sizeof(void*));
  }
  if (Count % Delta == 0) SetCapacity(Count);
}

int32_t TAList::Remove(void* item) {
  // Held across IndexOf and Delete, which take the lock once more each.
  ListLockGuard guard(Lock);
  const int32_t index = IndexOf(item);
  if (index > -1) Delete(index);
  return index;
}

int32_t TAList::IndexOf(void* item) {
  ListLockGuard guard(Lock);
  for (int32_t i = 0; i < Count; ++i) {
    if (Items[i] == item) return i;
  }
  return -1;
}

}  // namespace foot
