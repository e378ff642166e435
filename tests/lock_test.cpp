/*
 * Checks that each TALock starts free with zeroed fields, joins the thread registry's lock list in
 * creation order and leaves it when destroyed, including a lock made before any registry exists.
 * It also checks that a list built with true owns one such lock for its lifetime.
 */
#include <gtest/gtest.h>

#include "foot/support/lock.h"
#include "foot/support/pointer_list.h"
#include "foot/support/thread_manager.h"
#include "registry_support.h"

namespace foot {
namespace {

TEST(Locks, NewLockIsFreeAndRegisteredInOrderUntilDestroyed) {
  test::ScopedRegistry registry;
  auto* first = new TALock("First");
  auto* second = new TALock("Second");
  EXPECT_EQ(first->Name, "First");
  EXPECT_EQ(first->Owner.load(), 0u);
  EXPECT_EQ(first->Count.load(), 0);
  EXPECT_EQ(first->Reserved1, 0u);
  EXPECT_EQ(first->Reserved2, 0u);
  ASSERT_EQ(registry->LockCount, 2);
  ASSERT_EQ(registry->Locks->Count, 2);
  EXPECT_EQ(registry->Locks->GetItem(0), first);
  EXPECT_EQ(registry->Locks->GetItem(1), second);

  // Deleting the first lock closes the gap, so the second moves to index 0.
  delete first;
  ASSERT_EQ(registry->LockCount, 1);
  ASSERT_EQ(registry->Locks->Count, 1);
  EXPECT_EQ(registry->Locks->GetItem(0), second);
  delete second;
  EXPECT_EQ(registry->LockCount, 0);
  EXPECT_EQ(registry->Locks->Count, 0);
}

TEST(Locks, LockMadeBeforeTheRegistryLeavesItsCountRight) {
  ASSERT_EQ(ThreadManager, nullptr);
  // Early is made while ThreadManager is null; deleting it once a registry exists must leave the
  // count at 1, for Late alone.
  auto* early = new TALock("Early");
  {
    test::ScopedRegistry registry;
    TALock late("Late");
    delete early;
    EXPECT_EQ(registry->LockCount, 1);
    EXPECT_EQ(registry->Locks->Count, 1);
    EXPECT_EQ(registry->Locks->GetItem(0), &late);
  }
}

TEST(Locks, GuardedListOwnsARegisteredListLock) {
  test::ScopedRegistry registry;
  {
    TAList plain;
    EXPECT_EQ(plain.Lock, nullptr);
    EXPECT_FALSE(plain.ThreadSafe);
    EXPECT_EQ(registry->LockCount, 0);

    TAList guarded(true);
    EXPECT_TRUE(guarded.ThreadSafe);
    ASSERT_NE(guarded.Lock, nullptr);
    EXPECT_EQ(guarded.Lock->Name, "List lock");
    // A guarded list starts with the same four slots as a plain one.
    EXPECT_EQ(guarded.Capacity, 4);
    ASSERT_EQ(registry->LockCount, 1);
    EXPECT_EQ(registry->Locks->GetItem(0), guarded.Lock);
  }
  // Leaving the scope destroys the guarded list and with it its lock, emptying the registry.
  EXPECT_EQ(registry->LockCount, 0);
  EXPECT_EQ(registry->Locks->Count, 0);
}

}  // namespace
}  // namespace foot
