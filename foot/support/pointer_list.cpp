#include "foot/support/pointer_list.h"

#include <cstddef>
#include <cstring>

#include "foot/platform/win32/memory.h"
#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/thread_manager.h"

namespace foot {

namespace {

// Holds a guarded list's lock (Times 1) for one operation, released on every way out.
// Release lets an operation give the lock back before it raises. The lock is set and
// cleared through ThreadManager; while there is no registry (a program that makes none),
// the guard enters the lock's section itself and keeps its holder and count the same way,
// so the list is guarded all the same, only without the registry's bookkeeping.
class ListLockGuard {
 public:
  explicit ListLockGuard(TALock* lock) : lock_(lock), registry_(ThreadManager) {
    if (registry_ != nullptr) {
      registry_->SetExclusive(lock_, 1);
      return;
    }
    lock_->Section.Enter();
    const int32_t count = lock_->Count.load(std::memory_order_relaxed);
    if (count == 0) lock_->Owner.store(platform::GetCurrentThreadId(), std::memory_order_relaxed);
    lock_->Count.store(count + 1, std::memory_order_relaxed);
  }
  ~ListLockGuard() { Release(); }
  ListLockGuard(const ListLockGuard&) = delete;
  ListLockGuard& operator=(const ListLockGuard&) = delete;

  void Release() {
    if (lock_ == nullptr) return;
    TALock* lock = lock_;
    lock_ = nullptr;
    if (registry_ != nullptr) {
      registry_->ClearExclusive(lock, 1);
      return;
    }
    const int32_t count = lock->Count.load(std::memory_order_relaxed) - 1;
    lock->Count.store(count, std::memory_order_relaxed);
    if (count == 0) lock->Owner.store(0, std::memory_order_relaxed);
    lock->Section.Leave();
  }

 private:
  TALock* lock_;
  // The registry the lock was set through, or null: it is cleared the same way.
  TAThreadManager* registry_;
};

// The operations themselves, without the lock. An unguarded list runs them directly, so
// that its path stays a single test of Lock in front of the plain list code.

int32_t AppendItem(TAList& list, void* item) {
  if (list.Count == list.Capacity) list.Grow();
  list.Items[list.Count] = item;
  return list.Count++;
}

bool InRange(const TAList& list, int32_t index) {
  return index >= 0 && index < list.Count;
}

[[noreturn]] void RaiseGetItemError(const TAList& list) {
  RaiseError("Getitem index out of bounds.", "TAList.GetItem", &list, false);
}

[[noreturn]] void RaiseDeleteError(const TAList& list) {
  RaiseError("Delete index out of bounds.", "TAList.Delete", &list, false);
}

// index is in range.
void DeleteItem(TAList& list, int32_t index) {
  --list.Count;
  if (index < list.Count) {
    std::memmove(list.Items + index, list.Items + index + 1,
                 static_cast<std::size_t>(list.Count - index) * sizeof(void*));
  }
  if (list.Count % list.Delta == 0) list.SetCapacity(list.Count);
}

int32_t FindItem(const TAList& list, void* item) {
  for (int32_t i = 0; i < list.Count; ++i) {
    if (list.Items[i] == item) return i;
  }
  return -1;
}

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
  if (Lock == nullptr) [[likely]]
    return AppendItem(*this, item);
  ListLockGuard guard(Lock);
  return AppendItem(*this, item);
}

void* TAList::GetItem(int32_t index) {
  if (Lock == nullptr) [[likely]] {
    if (!InRange(*this, index)) RaiseGetItemError(*this);
    return Items[index];
  }
  ListLockGuard guard(Lock);
  if (!InRange(*this, index)) {
    guard.Release();  // the error leaves the lock as it found it
    RaiseGetItemError(*this);
  }
  return Items[index];
}

void TAList::Delete(int32_t index) {
  if (Lock == nullptr) [[likely]] {
    if (!InRange(*this, index)) RaiseDeleteError(*this);
    DeleteItem(*this, index);
    return;
  }
  ListLockGuard guard(Lock);
  if (!InRange(*this, index)) {
    guard.Release();
    RaiseDeleteError(*this);
  }
  DeleteItem(*this, index);
}

int32_t TAList::Remove(void* item) {
  if (Lock == nullptr) [[likely]] {
    const int32_t index = FindItem(*this, item);
    if (index > -1) DeleteItem(*this, index);
    return index;
  }
  // Held across IndexOf and Delete, which take the lock once more each.
  ListLockGuard guard(Lock);
  const int32_t index = IndexOf(item);
  if (index > -1) Delete(index);
  return index;
}

int32_t TAList::IndexOf(void* item) {
  if (Lock == nullptr) [[likely]]
    return FindItem(*this, item);
  ListLockGuard guard(Lock);
  return FindItem(*this, item);
}

}  // namespace foot
