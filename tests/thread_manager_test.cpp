/*
 * Checks the thread registry's exclusive-lock calls and thread list against a TALock's Count and
 * Owner and against the four bookkeeping texts. Those texts are written either to the calling
 * thread's ThreadRecord or to the registry itself, and the one that is not the target must stay
 * default. Error cases go through test::ExpectLibraryError with the expected message and source.
 * Thread-list tests check that indices shift down after a removal. The last test holds a lock on
 * the main thread while a registered worker blocks, and checks that the worker's record shows
 * "Try" during the wait.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "foot/support/lock.h"
#include "foot/support/pointer_list.h"
#include "foot/support/thread_manager.h"
#include "registry_support.h"

namespace foot {
namespace {

using platform::GetCurrentThreadId;

// A default value that stands for bookkeeping no call has touched.
const LockBookkeeping NoBookkeeping{};

// Who runs a sequence of sets and clears, and so where its bookkeeping goes.
enum class Caller { MainThread, ThreadWithRecord, ThreadWithoutRecord };

class SetAndClear : public ::testing::TestWithParam<Caller> {};

// Each step's result is what the call is expected to return: taking a free lock three times gives
// 1 and one more take gives 4, which is the count after the first take of the call, while a clear
// gives the count held before it.
TEST_P(SetAndClear, CountsOwnersResultsAndBookkeeping) {
  const struct Step {
    bool set;
    int32_t times;
    int32_t result;
    int32_t count;
    LockBookkeeping texts;
  } steps[] = {
      {true, 3, 1, 3, {"L [3]", "", "L", "Set"}},
      {true, 0, 0, 3, {"L [3]", "", "L", "Set"}},
      {true, 1, 4, 4, {"L [4]", "", "L", "Set"}},
      {false, 1, 4, 3, {"L [4]", "L [3]", "L", "Clear"}},
      {false, 0, 0, 3, {"L [4]", "L [3]", "L", "Clear"}},
      {false, 3, 3, 0, {"L [4]", "L [0]", "L", "Clear"}},
  };
  test::ScopedRegistry registry;
  TALock lock("L");
  ThreadRecord record;
  record.Name = "Worker";
  // Only a thread with a record has its own bookkeeping; the main thread and an unregistered
  // thread both write to the registry.
  const bool recorded = GetParam() == Caller::ThreadWithRecord;
  // The caller's own bookkeeping, and the one that must stay untouched.
  LockBookkeeping& target = recorded ? static_cast<LockBookkeeping&>(record) : *registry;
  LockBookkeeping& other = recorded ? static_cast<LockBookkeeping&>(*registry) : record;

  auto run = [&] {
    const uint32_t me = GetCurrentThreadId();
    for (const Step& step : steps) {
      SCOPED_TRACE(testing::Message()
                   << (step.set ? "SetExclusive" : "ClearExclusive") << " times " << step.times);
      const int32_t result = step.set ? registry->SetExclusive(&lock, step.times)
                                      : registry->ClearExclusive(&lock, step.times);
      EXPECT_EQ(result, step.result);
      EXPECT_EQ(lock.Count.load(), step.count);
      // Owner goes back to 0 once the count drops to 0.
      EXPECT_EQ(lock.Owner.load(), step.count > 0 ? me : 0u);
      EXPECT_EQ(test::ReadBookkeeping(target), step.texts);
      // Steps with times 0 return 0 and leave the texts exactly as the previous step left them.
      EXPECT_EQ(test::ReadBookkeeping(other), NoBookkeeping);
    }
  };
  switch (GetParam()) {
    case Caller::MainThread:
      // The ASSERT stops this case if gtest is not running the body on the process's main thread.
      ASSERT_EQ(GetCurrentThreadId(), platform::MainThreadId());
      run();
      break;
    case Caller::ThreadWithRecord:
      // The record is handed to the worker so its lock texts go there instead of to the registry.
      test::RunOnThread(run, &record);
      break;
    case Caller::ThreadWithoutRecord:
      test::RunOnThread(run);
      break;
  }
}

INSTANTIATE_TEST_SUITE_P(ThreadRegistry, SetAndClear,
                         ::testing::Values(Caller::MainThread, Caller::ThreadWithRecord,
                                           Caller::ThreadWithoutRecord),
                         [](const ::testing::TestParamInfo<Caller>& param) {
                           // Gives readable test-name suffixes; ThreadWithoutRecord breaks out to
                           // the final return so every path returns a name.
                           switch (param.param) {
                             case Caller::MainThread:
                               return "MainThread";
                             case Caller::ThreadWithRecord:
                               return "ThreadWithRecord";
                             case Caller::ThreadWithoutRecord:
                               break;
                           }
                           return "ThreadWithoutRecord";
                         });

TEST(ThreadRegistry, TimesZeroSetsNothingAndClearStillTestsTheLock) {
  test::ScopedRegistry registry;
  TALock lock("Zero");
  EXPECT_EQ(registry->SetExclusive(&lock, 0), 0);
  // A negative count is treated like 0 and takes nothing.
  EXPECT_EQ(registry->SetExclusive(&lock, -2), 0);
  EXPECT_EQ(lock.Count.load(), 0);
  EXPECT_EQ(lock.Owner.load(), 0u);
  EXPECT_EQ(test::ReadBookkeeping(*registry), NoBookkeeping);

  // Unlike a set, a zero-times clear still checks that the lock is held, and it raises because the
  // lock is free.
  test::ExpectLibraryError([&] { registry->ClearExclusive(&lock, 0); },
                           "Lock \"Zero\" was not set.", "TAThreadManager.ClearExclusive",
                           &*registry, true);
  EXPECT_EQ(lock.Count.load(), 0);
  EXPECT_EQ(test::ReadBookkeeping(*registry), NoBookkeeping);
}

TEST(ThreadRegistry, NilLockErrors) {
  test::ScopedRegistry registry;
  test::ExpectLibraryError([&] { registry->SetExclusive(nullptr, 1); }, "Lock is nil.",
                           "TAThreadManager.SetExclusive", &*registry, false);
  test::ExpectLibraryError([&] { registry->ClearExclusive(nullptr, 1); }, "Lock is nil.",
                           "TAThreadManager.ClearExclusive", &*registry, true);
  EXPECT_EQ(test::ReadBookkeeping(*registry), NoBookkeeping);
}

TEST(ThreadRegistry, ClearingMoreTimesThanHeldReleasesThenRaises) {
  test::ScopedRegistry registry;
  TALock lock("Once");
  ASSERT_EQ(registry->SetExclusive(&lock, 1), 1);
  // Clearing twice while holding once first releases the single hold (count 0, owner 0, text "Once
  // [0]") and then raises.
  test::ExpectLibraryError([&] { registry->ClearExclusive(&lock, 2); },
                           "Lock \"Once\" was not set.", "TAThreadManager.ClearExclusive",
                           &*registry, true);
  EXPECT_EQ(lock.Count.load(), 0);
  EXPECT_EQ(lock.Owner.load(), 0u);
  EXPECT_EQ(test::ReadBookkeeping(*registry),
            (LockBookkeeping{"Once [1]", "Once [0]", "Once", "Clear"}));
  // The one release left the section: another thread can take it.
  bool taken = false;
  // A successful TryEnter from another thread shows that the section was really left.
  test::RunOnThread([&] {
    taken = lock.Section.TryEnter();
    if (taken) lock.Section.Leave();
  });
  EXPECT_TRUE(taken);
}

TEST(ThreadRegistry, OnlyTheHolderClears) {
  test::ScopedRegistry registry;
  TALock lock("Held");
  ASSERT_EQ(registry->SetExclusive(&lock, 2), 1);
  // A clear from a thread that is not the owner raises and leaves the count at 2 and the owner
  // unchanged.
  test::RunOnThread([&] {
    test::ExpectLibraryError([&] { registry->ClearExclusive(&lock, 1); },
                             "Lock \"Held\" was not set.", "TAThreadManager.ClearExclusive",
                             &*registry, true);
  });
  EXPECT_EQ(lock.Count.load(), 2);
  EXPECT_EQ(lock.Owner.load(), GetCurrentThreadId());
  // The holder clears both holds, so the lock is free again.
  EXPECT_EQ(registry->ClearExclusive(&lock, 2), 2);
}

TEST(ThreadRegistry, GetThreadAndIndexOfThread) {
  test::ScopedRegistry registry;
  ThreadRecord first;
  first.ThreadId = 101;
  ThreadRecord second;
  second.ThreadId = 202;
  // AddThread returns the new index, and RemoveThread returns the old index, or -1 when the record
  // is not in the list.
  EXPECT_EQ(registry->AddThread(&first), 0);
  EXPECT_EQ(registry->AddThread(&second), 1);
  EXPECT_EQ(registry->ThreadCount, 2);

  const struct {
    int32_t index;
    ThreadRecord* record;  // null: out of bounds
  } cases[] = {{-1, nullptr}, {0, &first}, {1, &second}, {2, nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.index);
    if (c.record != nullptr) {
      EXPECT_EQ(registry->GetThread(c.index), c.record);
    } else {
      // Both -1 and ThreadCount are outside the list and raise.
      test::ExpectLibraryError([&] { registry->GetThread(c.index); },
                               "Getthread index out of bounds.", "TAThreadManager.GetThread",
                               &*registry, false);
    }
  }
  EXPECT_EQ(registry->IndexOfThread(202), 1);
  EXPECT_EQ(registry->IndexOfThread(101), 0);
  EXPECT_EQ(registry->IndexOfThread(303), -1);

  EXPECT_EQ(registry->RemoveThread(&first), 0);
  EXPECT_EQ(registry->RemoveThread(&first), -1);
  EXPECT_EQ(registry->ThreadCount, 1);
  // After the first record is removed, 202 moves down from index 1 to 0.
  EXPECT_EQ(registry->IndexOfThread(202), 0);
  EXPECT_EQ(registry->IndexOfThread(101), -1);
  EXPECT_EQ(registry->RemoveThread(&second), 0);
  EXPECT_EQ(registry->ThreadCount, 0);
}

TEST(ThreadRegistry, AWaitingThreadShowsTheLockAsTried) {
  test::ScopedRegistry registry;
  TALock lock("Busy");
  ASSERT_EQ(registry->SetExclusive(&lock, 1), 1);
  ThreadRecord record;
  record.Name = "Waiter";
  uint32_t waiter_id = 0;
  // The worker sets its record's id while holding ThreadListSection, registers the record, then
  // blocks in SetExclusive until the main thread clears.
  std::thread waiter([&] {
    {
      platform::SectionGuard guard(ThreadListSection);
      record.ThreadId = GetCurrentThreadId();
    }
    registry->AddThread(&record);
    EXPECT_EQ(registry->SetExclusive(&lock, 1), 1);
    waiter_id = lock.Owner.load();
    EXPECT_EQ(registry->ClearExclusive(&lock, 1), 1);
    registry->RemoveThread(&record);
  });

  // The loop polls the worker's record for "Try" for at most 20 seconds, so a hang ends as a
  // failed expectation.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (test::ReadBookkeeping(record).LastLockAction != "Try" &&
         std::chrono::steady_clock::now() < deadline) {
    platform::Sleep(1);
  }
  // While the worker is blocked, only the lock name and "Try" are recorded, and the main thread
  // still holds the single count.
  EXPECT_EQ(test::ReadBookkeeping(record), (LockBookkeeping{"", "", "Busy", "Try"}));
  EXPECT_EQ(lock.Count.load(), 1);
  EXPECT_EQ(lock.Owner.load(), GetCurrentThreadId());

  EXPECT_EQ(registry->ClearExclusive(&lock, 1), 1);
  waiter.join();
  // The worker reads the owner while it holds the lock, so that value must be its own id.
  EXPECT_EQ(waiter_id, record.ThreadId);
  EXPECT_EQ(test::ReadBookkeeping(record),
            (LockBookkeeping{"Busy [1]", "Busy [0]", "Busy", "Clear"}));
  // The registry keeps the main thread's set and clear, and the worker's identical texts are in
  // its own record.
  EXPECT_EQ(test::ReadBookkeeping(*registry),
            (LockBookkeeping{"Busy [1]", "Busy [0]", "Busy", "Clear"}));
}

}  // namespace
}  // namespace foot
