// Several threads hammer shared guarded lists and locks for a bounded number of
// operations while another thread makes failure reports; afterwards every item and every
// count must be accounted for. Run under ThreadSanitizer by the test command.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <latch>
#include <thread>
#include <vector>

#include "foot/support/failure_report.h"
#include "foot/support/lock.h"
#include "foot/support/pointer_list.h"
#include "foot/support/thread_manager.h"
#include "registry_support.h"

namespace foot {
namespace {

constexpr int Workers = 4;
constexpr int Items = 600;
constexpr int Reports = 5;

TEST(LockStress, GuardedListsAndLocksAccountForEveryItem) {
  test::ScopedRegistry registry;
  TAList shared(true);
  TALock first("First");
  TALock second("Second");
  int64_t first_counter = 0;  // guarded by First
  int64_t both_counter = 0;   // guarded by First and Second, taken in that order
  std::vector<std::array<int, Items>> values(Workers);
  std::array<ThreadRecord, Workers> records;
  std::latch start(Workers + 1);

  auto work = [&](int worker) {
    // Half of the workers have records, so bookkeeping goes to records and to the
    // registry's own texts at the same time.
    ThreadRecord* record = worker % 2 == 0 ? &records[worker] : nullptr;
    if (record != nullptr) {
      {
        platform::SectionGuard guard(ThreadListSection);
        record->ThreadId = platform::GetCurrentThreadId();
        record->Name = "Worker " + std::to_string(worker);
      }
      registry->AddThread(record);
    }
    TAList mine(true);
    start.arrive_and_wait();
    for (int i = 0; i < Items; ++i) {
      void* item = &values[worker][i];
      shared.Add(item);
      mine.Add(item);
      const int32_t times = 1 + i % 3;
      EXPECT_EQ(registry->SetExclusive(&first, times), 1);
      ++first_counter;
      EXPECT_EQ(registry->ClearExclusive(&first, times), times);
      if (i % 4 == 0) {
        registry->SetExclusive(&first, 1);
        registry->SetExclusive(&second, 1);
        ++both_counter;
        registry->ClearExclusive(&second, 1);
        registry->ClearExclusive(&first, 1);
      }
      if (i % 8 == 0) {
        // A compound read holds the list's lock across its operations.
        registry->SetExclusive(shared.Lock, 1);
        const int32_t count = shared.Count;
        EXPECT_NE(shared.GetItem(count - 1), nullptr);
        EXPECT_EQ(shared.Lock->Count.load(), 1);
        registry->ClearExclusive(shared.Lock, 1);
      }
      if (i % 50 == 0) {
        TAList brief(true);  // registers and unregisters a lock while others report
        brief.Add(item);
      }
    }
    for (int i = 0; i < Items; ++i) {
      void* item = &values[worker][i];
      if (i % 2 == 1) {
        EXPECT_GE(shared.Remove(item), 0);
        EXPECT_EQ(mine.Remove(item), (i - 1) / 2 + 1);
      } else {
        EXPECT_GE(shared.IndexOf(item), 0);
      }
    }
    EXPECT_EQ(mine.Count, Items / 2);
    if (record != nullptr) registry->RemoveThread(record);
  };

  std::vector<std::thread> threads;
  for (int w = 0; w < Workers; ++w)
    threads.emplace_back(work, w);
  start.arrive_and_wait();
  for (int r = 0; r < Reports; ++r) {
    try {
      registry->GetThread(-1);
    } catch (...) {
      ReportFailure("Stress");
    }
  }
  for (std::thread& t : threads)
    t.join();

  EXPECT_EQ(test::Reports().size(), static_cast<size_t>(Reports));
  test::ClearReports();
  test::TakeLog();

  ASSERT_EQ(shared.Count, Workers * Items / 2);
  std::vector<int> seen(static_cast<size_t>(Workers * Items), 0);
  for (int32_t i = 0; i < shared.Count; ++i) {
    const int* item = static_cast<const int*>(shared.GetItem(i));
    const auto worker = static_cast<size_t>(
        std::find_if(values.begin(), values.end(),
                     [&](const auto& v) { return item >= v.data() && item < v.data() + Items; }) -
        values.begin());
    ASSERT_LT(worker, values.size());
    const auto index = static_cast<size_t>(item - values[worker].data());
    EXPECT_EQ(index % 2, 0u) << "a removed item is still listed";
    ++seen[worker * Items + index];
  }
  for (size_t i = 0; i < seen.size(); ++i) {
    EXPECT_EQ(seen[i], i % 2 == 0 ? 1 : 0) << "item " << i;
  }
  EXPECT_EQ(first_counter, int64_t{Workers} * Items);
  EXPECT_EQ(both_counter, int64_t{Workers} * ((Items + 3) / 4));
  for (TALock* lock : {&first, &second, shared.Lock}) {
    EXPECT_EQ(lock->Count.load(), 0) << lock->Name;
    EXPECT_EQ(lock->Owner.load(), 0u) << lock->Name;
  }
  EXPECT_EQ(registry->LockCount, 3);
  EXPECT_EQ(registry->ThreadCount, 0);
}

}  // namespace
}  // namespace foot
