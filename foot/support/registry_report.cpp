/*
 * Builds the failure report's text on locks and threads from the registry. It gives the raising
 * thread's name, then each lock with its holder and count, then the main thread and each
 * registered thread with its state, held locks and last lock actions. Locks are read from Locks up
 * to LockCount and threads from Threads up to ThreadCount, each through GetItem. Owner and Count
 * are read relaxed without taking the lock, so they may lag behind a thread still working the
 * lock.
 */
#include "foot/support/registry_report.h"

#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/number_text.h"
#include "foot/support/pointer_list.h"
#include "foot/support/thread_manager.h"

namespace foot {

namespace {

// Indent starts each detail line under a heading; SubIndent puts the owned-lock lines one level
// deeper.
constexpr const char* Indent = "       | ";
constexpr const char* SubIndent = "       |        | ";

// Thread ids are unsigned 32-bit values; written through the 64-bit routine so that a
// large id never shows as negative.
std::string IdText(uint32_t id) {
  // int64_t{id} widens without any sign change, so an id of 4294967295 prints as that number
  // rather than -1.
  return Int64ToText(int64_t{id});
}

// "Main thread", the name of the thread's record, or "N/A".
std::string ThreadName(TAThreadManager& registry, uint32_t id) {
  // An owner that is neither the main thread nor a registered thread prints "N/A".
  if (id == platform::MainThreadId()) return "Main thread";
  const int32_t index = registry.IndexOfThread(id);
  if (index >= 0) return registry.GetThread(index)->Name;
  return "N/A";
}

TALock& LockAt(TAThreadManager& registry, int32_t index) {
  return *static_cast<TALock*>(registry.Locks->GetItem(index));
}

// "Owned locks: " and one line per lock that the thread holds, in registry order.
std::string OwnedLocks(TAThreadManager& registry, uint32_t id) {
  // A thread holding no locks still gets this heading, with no lines under it.
  std::string text = std::string(Indent) + "Owned locks: " + LineBreak;
  for (int32_t i = 0; i < registry.LockCount; ++i) {
    TALock& lock = LockAt(registry, i);
    if (lock.Owner.load(std::memory_order_relaxed) != id) continue;
    text += std::string(SubIndent) + lock.Name + " [ " +
            IntToText(lock.Count.load(std::memory_order_relaxed)) + " times ]" + LineBreak;
  }
  return text;
}

std::string Bookkeeping(const LockBookkeeping& texts) {
  return std::string(Indent) + "Last lock set: " + texts.LastLockSet + LineBreak + Indent +
         "Last lock clear: " + texts.LastLockClear + LineBreak + Indent +
         "Last lock try: " + texts.LastLockTry + LineBreak + Indent +
         "Last lock action: " + texts.LastLockAction + LineBreak;
}

// Finished is tested before Terminated, so a record with both flags set reads "Finished".
const char* StateText(const ThreadRecord& record) {
  if (record.Finished) return "Finished";
  if (record.Terminated) return "Terminated";
  return "Running";
}

}  // namespace

std::string RegistryReportSection(TAThreadManager& registry, uint32_t reporting_thread) {
  std::string r =
      "Exception raise thread: " + ThreadName(registry, reporting_thread) + LineBreak + LineBreak;

  r += std::string("Module locks:") + LineBreak + LineBreak;
  for (int32_t i = 0; i < registry.LockCount; ++i) {
    TALock& lock = LockAt(registry, i);
    const uint32_t owner = lock.Owner.load(std::memory_order_relaxed);
    const int32_t count = lock.Count.load(std::memory_order_relaxed);
    r += lock.Name + LineBreak;
    r += std::string(Indent) + "Owned by thread: " + ThreadName(registry, owner) + LineBreak;
    r += std::string(Indent) + "Lock count: " + IntToText(count) + LineBreak;
    // This loop only ever sets ReportFatal: a held lock with no thread records (count above 0,
    // ThreadCount 0) leaves it as it was.
    if (registry.ThreadCount > 0 && count > 0) ReportFatal = true;
  }

  r += std::string(LineBreak) + "Module threads:" + LineBreak + LineBreak;
  const uint32_t main_id = platform::MainThreadId();
  r += std::string("Main thread") + LineBreak;
  r += std::string(Indent) + "Id: " + IdText(main_id) + LineBreak;
  r += OwnedLocks(registry, main_id);
  // The main thread's last lock actions come from the registry itself, passed as its
  // LockBookkeeping.
  r += Bookkeeping(registry);

  for (int32_t i = 0; i < registry.ThreadCount; ++i) {
    // Threads holds ThreadRecord pointers; GetItem raises if ThreadCount exceeds the list's Count.
    const ThreadRecord& record = *static_cast<ThreadRecord*>(registry.Threads->GetItem(i));
    r += record.Name + LineBreak;
    r += std::string(Indent) + "Id: " + IdText(record.ThreadId) + LineBreak;
    r += std::string(Indent) + "FreeOnTerminate: " + (record.FreeOnTerminate ? "1" : "0") +
         LineBreak;
    r += std::string(Indent) + "State: " + StateText(record) + LineBreak;
    r += std::string(Indent) + "Suspend count: " + IntToText(record.SuspendCount) + LineBreak;
    r += OwnedLocks(registry, record.ThreadId);
    r += Bookkeeping(record);
  }
  return r;
}

}  // namespace foot
