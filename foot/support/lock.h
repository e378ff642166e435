// A named re-entrant lock with the bookkeeping of who holds it and how many times.
// Locks are set and cleared only through ThreadManager (SetExclusive, ClearExclusive).
//
// Thread safety: a lock is made to be set and cleared by several threads at once, through
// ThreadManager; it is made and freed while no other thread uses it.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "foot/platform/win32/critical_section.h"
#include "foot/support/object.h"

namespace foot {

// A lock that the thread registry lists, with its holder and count for the failure report.
class TALock : public TObject {
 public:
  // A free lock, registered with ThreadManager when a registry exists.
  explicit TALock(const std::string& name);
  // Unregisters the lock from ThreadManager when a registry exists.
  ~TALock() override;
  TALock(const TALock&) = delete;
  TALock& operator=(const TALock&) = delete;
  const char* ClassName() const override { return "TALock"; }

  // The re-entrant section that the holder has entered Count times.
  platform::CriticalSection Section;
  // Not unique: every guarded list names its lock "List lock".
  std::string Name;
  // The holder's thread id and how many times it holds the lock; both 0 while free.
  // Written only by the holder; atomic because the failure report and ClearExclusive
  // read them without taking Section.
  std::atomic<uint32_t> Owner{0};
  std::atomic<int32_t> Count{0};
  // Two further words, set to 0 and otherwise unused.
  uint32_t Reserved1 = 0;
  uint32_t Reserved2 = 0;
};

}  // namespace foot
