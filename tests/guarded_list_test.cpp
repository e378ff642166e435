/*
 * Checks the lock-guarded pointer list against the thread registry's bookkeeping texts. Each
 * operation must take and release the list lock, leave its count and owner as found, even when an
 * index error is raised, and keep the same capacity steps as an unguarded list. It must also still
 * work, and keep threads apart, with no registry at all.
 */
#include <gtest/gtest.h>

#include <functional>
#include <thread>
#include <vector>

#include "foot/support/lock.h"
#include "foot/support/pointer_list.h"
#include "foot/support/thread_manager.h"
#include "registry_support.h"

namespace foot {
namespace {

// Eight distinct addresses that stay valid for the whole run serve as list items; Item(i) is only
// valid for i from 0 to 7.
int slots[8];
void* Item(int i) {
  return &slots[i];
}

// Resets the registry's bookkeeping under the same section that guards the thread list, so the
// texts read afterwards come only from the one operation under test and not from the Adds that
// filled the list.
void ForgetBookkeeping(TAThreadManager& registry) {
  platform::SectionGuard guard(ThreadListSection);
  static_cast<LockBookkeeping&>(registry) = {};
}

TEST(GuardedList, EveryOperationSetsAndClearsTheListLockOnce) {
  // The number in the first text is 1 for a single operation and 2 for Remove, which nests its
  // lock.
  const LockBookkeeping once{"List lock [1]", "List lock [0]", "List lock", "Clear"};
  const LockBookkeeping twice{"List lock [2]", "List lock [0]", "List lock", "Clear"};
  const struct {
    const char* name;
    std::function<int64_t(TAList&)> operation;
    int64_t result;
    LockBookkeeping texts;
  } cases[] = {
      {"Add", [](TAList& l) { return l.Add(Item(3)); }, 3, once},
      {"GetItem", [](TAList& l) { return l.GetItem(1) == Item(1) ? 1 : 0; }, 1, once},
      {"IndexOf", [](TAList& l) { return l.IndexOf(Item(2)); }, 2, once},
      {"Delete", [](TAList& l) { return (l.Delete(0), l.Count); }, 2, once},
      // Remove holds the lock across IndexOf and Delete, which take it once more each.
      {"Remove", [](TAList& l) { return l.Remove(Item(1)); }, 1, twice},
      {"Remove absent", [](TAList& l) { return l.Remove(Item(7)); }, -1, twice},
  };
  test::ScopedRegistry registry;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh list holding items 0, 1 and 2 for each case, so Add returns index 3 and Delete(0)
    // leaves a count of 2.
    TAList list(true);
    for (int i = 0; i < 3; ++i)
      list.Add(Item(i));
    ForgetBookkeeping(*registry);
    EXPECT_EQ(c.operation(list), c.result);
    EXPECT_EQ(list.Lock->Count.load(), 0);
    EXPECT_EQ(list.Lock->Owner.load(), 0u);
    EXPECT_EQ(test::ReadBookkeeping(*registry), c.texts);
  }
}

TEST(GuardedList, IndexErrorLeavesTheLockAsItWas) {
  const struct {
    const char* name;
    std::function<void(TAList&)> operation;
    const char* message;
    const char* location;
  } cases[] = {
      {"GetItem -1", [](TAList& l) { l.GetItem(-1); }, "Getitem index out of bounds.",
       "TAList.GetItem"},
      {"GetItem Count", [](TAList& l) { l.GetItem(l.Count); }, "Getitem index out of bounds.",
       "TAList.GetItem"},
      {"Delete -1", [](TAList& l) { l.Delete(-1); }, "Delete index out of bounds.",
       "TAList.Delete"},
      {"Delete Count", [](TAList& l) { l.Delete(l.Count); }, "Delete index out of bounds.",
       "TAList.Delete"},
  };
  test::ScopedRegistry registry;
  const uint32_t me = platform::GetCurrentThreadId();
  // A held count of 0 checks a free lock; 2 makes the current thread already own the lock twice,
  // so a failing operation must give back its own count and leave those two behind.
  for (const int32_t held : {0, 2}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << c.name << ", held " << held);
      TAList list(true);
      list.Add(Item(0));
      list.Add(Item(1));
      if (held > 0) registry->SetExclusive(list.Lock, held);
      test::ExpectLibraryError([&] { c.operation(list); }, c.message, c.location, &list, false);
      EXPECT_EQ(list.Lock->Count.load(), held);
      EXPECT_EQ(list.Lock->Owner.load(), held > 0 ? me : 0u);
      // The last clear recorded carries the held count, showing the lock was brought back to its
      // earlier depth on the error path.
      EXPECT_EQ(test::ReadBookkeeping(*registry).LastLockClear,
                "List lock [" + std::to_string(held) + "]");
      EXPECT_EQ(list.Count, 2);
      // Drops the preset hold so the next case starts with a free lock.
      if (held > 0) registry->ClearExclusive(list.Lock, held);
    }
  }
}

TEST(GuardedList, KeepsTheListsGrowthAndShrinkSteps) {
  test::ScopedRegistry registry;
  TAList guarded(true);
  TAList plain;
  for (int i = 0; i < 100; ++i) {
    EXPECT_EQ(guarded.Add(Item(i % 8)), plain.Add(Item(i % 8)));
    ASSERT_EQ(guarded.Capacity, plain.Capacity);
    ASSERT_EQ(guarded.Delta, plain.Delta);
  }
  while (plain.Count > 0) {
    guarded.Delete(guarded.Count - 1);
    plain.Delete(plain.Count - 1);
    ASSERT_EQ(guarded.Count, plain.Count);
    ASSERT_EQ(guarded.Capacity, plain.Capacity);
  }
  // Deleting down to zero items leaves no item block at all.
  EXPECT_EQ(guarded.Items, nullptr);
  EXPECT_EQ(guarded.Lock->Count.load(), 0);
}

TEST(GuardedList, WorksWithoutARegistry) {
  ASSERT_EQ(ThreadManager, nullptr);
  TAList list(true);
  EXPECT_EQ(list.Add(Item(0)), 0);
  EXPECT_EQ(list.Add(Item(1)), 1);
  EXPECT_EQ(list.GetItem(1), Item(1));
  EXPECT_EQ(list.IndexOf(Item(1)), 1);
  // Item 0 sits at index 0; after it is removed only Item(1) is left, which is why GetItem(1) then
  // fails.
  EXPECT_EQ(list.Remove(Item(0)), 0);
  test::ExpectLibraryError([&] { list.GetItem(1); }, "Getitem index out of bounds.",
                           "TAList.GetItem", &list, false);
  test::ExpectLibraryError([&] { list.Delete(-1); }, "Delete index out of bounds.", "TAList.Delete",
                           &list, false);
  EXPECT_EQ(list.Lock->Count.load(), 0);
  EXPECT_EQ(list.Lock->Owner.load(), 0u);
  // The lock still keeps threads apart: no item is lost between them.
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&list] {
      for (int i = 0; i < 2000; ++i) {
        list.Add(Item(i % 8));
        list.GetItem(0);
      }
    });
  }
  for (auto& thread : threads)
    thread.join();
  // The single item left by Remove, plus 4 threads adding 2000 items each.
  EXPECT_EQ(list.Count, 1 + 4 * 2000);
  EXPECT_EQ(list.Lock->Count.load(), 0);
}

}  // namespace
}  // namespace foot
