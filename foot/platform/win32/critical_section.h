// A re-entrant critical section: the thread that holds it may enter again.
#pragma once

#include <mutex>

namespace foot::platform {

class CriticalSection {
 public:
  CriticalSection() = default;
  CriticalSection(const CriticalSection&) = delete;
  CriticalSection& operator=(const CriticalSection&) = delete;

  void Enter() { mutex_.lock(); }
  void Leave() { mutex_.unlock(); }
  bool TryEnter() { return mutex_.try_lock(); }

 private:
  std::recursive_mutex mutex_;
};

// Holds a section for one scope.
class SectionGuard {
 public:
  explicit SectionGuard(CriticalSection& section) : section_(section) { section_.Enter(); }
  ~SectionGuard() { section_.Leave(); }
  SectionGuard(const SectionGuard&) = delete;
  SectionGuard& operator=(const SectionGuard&) = delete;

 private:
  CriticalSection& section_;
};

}  // namespace foot::platform
