// The thread registry: every live lock, the registered threads, and for each thread the
// last lock it tried, set and cleared. All locks are set and cleared through it.
//
// Sections are always entered in the order ReportSection, LockListSection,
// ThreadListSection. LockListSection guards Locks and LockCount; ThreadListSection
// guards Threads, ThreadCount and every bookkeeping text (the registry's and the
// records'). ThreadListSection is never held while a lock's Section is awaited.
//
// Thread safety: the registry's routines may be called on any thread at once; each takes
// the section that guards what it reads or changes. CreateThreadManager and
// FreeThreadManager may too, but no lock may be in use while the registry is freed.
#pragma once

#include <cstdint>
#include <string>

#include "foot/support/object.h"

namespace foot {

class TAList;
class TALock;

// A thread's lock bookkeeping: "name [count]" for set and clear, the name for try, and
// "Try", "Set" or "Clear" for the last action.
struct LockBookkeeping {
  std::string LastLockSet;     // "name [count]" of the last lock set
  std::string LastLockClear;   // "name [count]" of the last lock cleared
  std::string LastLockTry;     // the name of the last lock tried
  std::string LastLockAction;  // "Try", "Set" or "Clear"

  // Equal when all four texts are.
  bool operator==(const LockBookkeeping&) const = default;
};

// What the registry and the failure report read of a thread. The registry never owns
// a record; whoever keeps a record current changes it under ThreadListSection.
struct ThreadRecord : LockBookkeeping {
  uint32_t ThreadId = 0;         // the thread's kernel thread id
  std::string Name;              // the name the failure report prints
  bool Terminated = false;       // the thread has been asked to stop
  bool Finished = false;         // the thread's work has ended
  bool FreeOnTerminate = false;  // the thread's object frees itself when it ends
  int32_t SuspendCount = 0;      // how many times the thread is suspended
};

// The registry's own bookkeeping texts hold those of every thread without a record,
// the main thread among them.
class TAThreadManager : public TObject, public LockBookkeeping {
 public:
  // Two empty unguarded lists, counts 0, four empty texts.
  TAThreadManager();
  // Frees the two lists; the locks and records are not touched.
  ~TAThreadManager() override;
  TAThreadManager(const TAThreadManager&) = delete;
  TAThreadManager& operator=(const TAThreadManager&) = delete;
  const char* ClassName() const override { return "TAThreadManager"; }

  // Register and unregister a lock; both always return true.
  bool AddLock(TALock* lock);
  bool RemoveLock(TALock* lock);

  // Register and unregister a thread record (not owned). AddThread returns the record's
  // index; RemoveThread its former index, or -1 when it was not registered.
  int32_t AddThread(ThreadRecord* record);
  int32_t RemoveThread(ThreadRecord* record);

  // The index of the record with that thread id, or -1.
  int32_t IndexOfThread(uint32_t thread_id);
  // The record at index; raises "Getthread index out of bounds." outside 0..ThreadCount-1.
  ThreadRecord* GetThread(int32_t index);

  // Acquires lock times times for the calling thread (waiting while another thread holds
  // it) and returns the count reached by the first acquisition; 0 when times < 1.
  // Raises "Lock is nil." (not fatal) for a null lock.
  int32_t SetExclusive(TALock* lock, int32_t times);
  // Releases lock times times and returns the count before the first release; 0 when
  // times < 1. Raises "Lock is nil." or "Lock \"name\" was not set." (both fatal) when
  // the lock is null or the calling thread does not hold it; that test comes before the
  // test of times and is repeated before every release.
  int32_t ClearExclusive(TALock* lock, int32_t times);

  TAList* Locks;            // the registered locks (TALock*), in the order they came
  int32_t LockCount = 0;    // Locks' Count
  TAList* Threads;          // the registered records (ThreadRecord*)
  int32_t ThreadCount = 0;  // Threads' Count

 private:
  // The calling thread's record, or the registry itself. Called inside ThreadListSection.
  LockBookkeeping& BookkeepingTarget();
  int32_t AcquireOnce(TALock& lock);
  void ReleaseOnce(TALock& lock);
};

// Creates ThreadManager when none exists and returns it.
TAThreadManager* CreateThreadManager();
// Frees ThreadManager and sets it to null. No lock may be in use meanwhile; locks that
// outlive the registry are simply no longer listed.
void FreeThreadManager();

}  // namespace foot
