#include "foot/support/thread_manager.h"

#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/number_text.h"
#include "foot/support/pointer_list.h"
#include "foot/support/sections.h"

namespace foot {

namespace {

// "name [count]", the form of the set and clear bookkeeping.
std::string CountedName(const TALock& lock, int32_t count) {
  return lock.Name + " [" + IntToText(count) + "]";
}

}  // namespace

TAThreadManager::TAThreadManager() : Locks(new TAList(false)), Threads(new TAList(false)) {}

TAThreadManager::~TAThreadManager() {
  delete Threads;
  delete Locks;
}

bool TAThreadManager::AddLock(TALock* lock) {
  platform::SectionGuard guard(LockListSection);
  Locks->Add(lock);
  ++LockCount;
  return true;
}

bool TAThreadManager::RemoveLock(TALock* lock) {
  platform::SectionGuard guard(LockListSection);
  // A lock made before this registry existed was never added; LockCount stays equal to
  // the number of items in Locks.
  if (Locks->Remove(lock) > -1) --LockCount;
  return true;
}

int32_t TAThreadManager::AddThread(ThreadRecord* record) {
  platform::SectionGuard guard(ThreadListSection);
  const int32_t index = Threads->Add(record);
  ++ThreadCount;
  return index;
}

int32_t TAThreadManager::RemoveThread(ThreadRecord* record) {
  platform::SectionGuard guard(ThreadListSection);
  const int32_t index = Threads->Remove(record);
  if (index > -1) --ThreadCount;
  return index;
}

int32_t TAThreadManager::IndexOfThread(uint32_t thread_id) {
  platform::SectionGuard guard(ThreadListSection);
  for (int32_t i = 0; i < ThreadCount; ++i) {
    if (static_cast<ThreadRecord*>(Threads->GetItem(i))->ThreadId == thread_id) return i;
  }
  return -1;
}

ThreadRecord* TAThreadManager::GetThread(int32_t index) {
  ThreadListSection.Enter();
  if (index < 0 || index >= ThreadCount) {
    // Left before raising: the raise takes ReportSection, which comes first in the order.
    ThreadListSection.Leave();
    RaiseError("Getthread index out of bounds.", "TAThreadManager.GetThread", this, false);
  }
  void* record = Threads->GetItem(index);
  ThreadListSection.Leave();
  return static_cast<ThreadRecord*>(record);
}

LockBookkeeping& TAThreadManager::BookkeepingTarget() {
  const int32_t index = IndexOfThread(platform::GetCurrentThreadId());
  if (index >= 0) return *GetThread(index);
  return *this;
}

int32_t TAThreadManager::AcquireOnce(TALock& lock) {
  {
    // Written before the wait, so that a thread stuck on a lock shows it as tried.
    platform::SectionGuard guard(ThreadListSection);
    LockBookkeeping& target = BookkeepingTarget();
    target.LastLockTry = lock.Name;
    target.LastLockAction = "Try";
  }
  lock.Section.Enter();
  if (lock.Count.load(std::memory_order_relaxed) == 0) {
    lock.Owner.store(platform::GetCurrentThreadId(), std::memory_order_relaxed);
  }
  const int32_t count = lock.Count.load(std::memory_order_relaxed) + 1;
  lock.Count.store(count, std::memory_order_relaxed);
  {
    platform::SectionGuard guard(ThreadListSection);
    LockBookkeeping& target = BookkeepingTarget();
    target.LastLockSet = CountedName(lock, count);
    target.LastLockAction = "Set";
  }
  return count;
}

void TAThreadManager::ReleaseOnce(TALock& lock) {
  const int32_t count = lock.Count.load(std::memory_order_relaxed) - 1;
  lock.Count.store(count, std::memory_order_relaxed);
  if (count == 0) lock.Owner.store(0, std::memory_order_relaxed);
  // Left before ThreadListSection is taken: that section is never held around a wait.
  lock.Section.Leave();
  platform::SectionGuard guard(ThreadListSection);
  LockBookkeeping& target = BookkeepingTarget();
  target.LastLockClear = CountedName(lock, count);
  target.LastLockAction = "Clear";
}

int32_t TAThreadManager::SetExclusive(TALock* lock, int32_t times) {
  if (lock == nullptr) RaiseError("Lock is nil.", "TAThreadManager.SetExclusive", this, false);
  if (times < 1) return 0;
  // One acquisition per level; a loop rather than recursion, so that a large times
  // cannot exhaust the stack.
  const int32_t result = AcquireOnce(*lock);
  for (int32_t level = times; level >= 2; --level)
    AcquireOnce(*lock);
  return result;
}

int32_t TAThreadManager::ClearExclusive(TALock* lock, int32_t times) {
  if (lock == nullptr) RaiseError("Lock is nil.", "TAThreadManager.ClearExclusive", this, true);
  const uint32_t caller = platform::GetCurrentThreadId();
  int32_t result = 0;
  // Each level tests the lock before the test of times: times 0 on a free lock raises,
  // and a times above the count releases what it can and then raises.
  for (int32_t level = times;; --level) {
    // Only the holder may release: leaving a section held by another thread would break
    // it. Owner holds the caller's id only while the caller holds the lock.
    if (lock->Count.load(std::memory_order_relaxed) == 0 ||
        lock->Owner.load(std::memory_order_relaxed) != caller) {
      RaiseError("Lock \"" + lock->Name + "\" was not set.", "TAThreadManager.ClearExclusive", this,
                 true);
    }
    if (level < 1) break;
    if (level == times) result = lock->Count.load(std::memory_order_relaxed);
    ReleaseOnce(*lock);
    if (level < 2) break;
  }
  return result;
}

TAThreadManager* CreateThreadManager() {
  // Set under the registry's sections, so that a failure report on another thread sees
  // either no registry or a whole one.
  platform::SectionGuard locks_guard(LockListSection);
  platform::SectionGuard threads_guard(ThreadListSection);
  if (ThreadManager == nullptr) ThreadManager = new TAThreadManager();
  return ThreadManager;
}

void FreeThreadManager() {
  TAThreadManager* registry = nullptr;
  {
    platform::SectionGuard locks_guard(LockListSection);
    platform::SectionGuard threads_guard(ThreadListSection);
    registry = ThreadManager;
    ThreadManager = nullptr;
  }
  delete registry;
}

}  // namespace foot
