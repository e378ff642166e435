// Helpers for the suites that use the thread registry: a registry for one test (other
// suites expect none), the registry's bookkeeping read under its section, and a thread
// with a record of its own.
#pragma once

#include <gtest/gtest.h>

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/failure_report.h"
#include "foot/support/sections.h"
#include "foot/support/thread_manager.h"
#include "test_support.h"

namespace foot {

inline void PrintTo(const LockBookkeeping& b, std::ostream* os) {
  *os << "{set \"" << b.LastLockSet << "\", clear \"" << b.LastLockClear << "\", try \""
      << b.LastLockTry << "\", action \"" << b.LastLockAction << "\"}";
}

}  // namespace foot

namespace foot::test {

// Creates ThreadManager and frees it at the end of the scope, leaving it null.
class ScopedRegistry {
 public:
  ScopedRegistry() {
    EXPECT_EQ(ThreadManager, nullptr) << "a registry was left over";
    registry_ = CreateThreadManager();
  }
  ~ScopedRegistry() {
    FreeThreadManager();
    EXPECT_EQ(ThreadManager, nullptr);
  }
  ScopedRegistry(const ScopedRegistry&) = delete;
  ScopedRegistry& operator=(const ScopedRegistry&) = delete;
  TAThreadManager& operator*() const { return *registry_; }
  TAThreadManager* operator->() const { return registry_; }

 private:
  TAThreadManager* registry_;
};

// A copy of four bookkeeping texts, taken under ThreadListSection.
inline LockBookkeeping ReadBookkeeping(const LockBookkeeping& texts) {
  platform::SectionGuard guard(ThreadListSection);
  return texts;
}

// Calls action, which must raise the library's error with these values and write its
// raise entry (and nothing else) to the log.
template <typename Action>
void ExpectLibraryError(Action action, const std::string& message, const std::string& location,
                        const TObject* raiser, bool fatal) {
  TakeLog();
  bool raised = false;
  try {
    action();
  } catch (const Exception& e) {
    raised = true;
    EXPECT_EQ(e.Message, message);
    EXPECT_EQ(e.Location, location);
    EXPECT_EQ(e.Raiser, raiser);
    EXPECT_EQ(e.Fatal, fatal);
  }
  EXPECT_TRUE(raised) << "no error for \"" << message << "\"";
  EXPECT_EQ(TakeLog(), "Exception raise with message \"" + message + " \" by raiser " +
                           raiser->ClassName() + " at location \"" + location + "\".\r\n\r\n");
}

// Runs Body on a new thread, registered under Record when one is given, and waits for
// it. The record gets the thread's id before the body runs and leaves the registry after.
inline void RunOnThread(const std::function<void()>& body, ThreadRecord* record = nullptr) {
  std::thread thread([&] {
    if (record != nullptr) {
      {
        platform::SectionGuard guard(ThreadListSection);
        record->ThreadId = platform::GetCurrentThreadId();
      }
      ThreadManager->AddThread(record);
    }
    body();
    if (record != nullptr) ThreadManager->RemoveThread(record);
  });
  thread.join();
}

// A one-way signal between two threads.
class Signal {
 public:
  void Set() {
    std::lock_guard<std::mutex> lock(mutex_);
    set_ = true;
    changed_.notify_all();
  }
  void Wait() {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return set_; });
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  bool set_ = false;
};

}  // namespace foot::test
