/*
 * Exercises TAList, a growable list of untyped pointers: its four starting slots, its growth and
 * shrink steps, order-keeping deletes, first-match search including null, and the errors raised
 * for bad indexes. Capacity grows by Delta when a full list gets another item, and Delta rises
 * from 4 to 16 to 32 as the list grows. Deletes shrink capacity to the count when the count
 * reaches a multiple of Delta, and free the storage at zero. A bad index raises an Exception
 * naming the list, writes a log entry and leaves the list untouched.
 */
#include "foot/support/pointer_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "foot/support/exception.h"
#include "test_support.h"

namespace foot {
namespace {

// Turns a number into a distinct fake pointer; the tests only compare these, never follow them.
void* Item(std::intptr_t n) {
  return reinterpret_cast<void*>(n);
}

TEST(PointerList, NewListHasFourSlots) {
  TAList list;
  EXPECT_EQ(list.Count, 0);
  EXPECT_EQ(list.Capacity, 4);
  EXPECT_EQ(list.Delta, 4);
  EXPECT_NE(list.Items, nullptr);
  EXPECT_FALSE(list.ThreadSafe);
  EXPECT_EQ(list.Lock, nullptr);
}

TEST(PointerList, GrowsInStepsOfFourThenSixteenThenThirtyTwo) {
  TAList list;
  // Capacity and Delta after adding the n-th item, at each n where they change.
  const struct {
    int added;
    int32_t capacity;
    int32_t delta;
  } steps[] = {{4, 4, 4},    {5, 8, 4},    {32, 32, 4},   {33, 36, 4},    {36, 36, 4},
               {37, 52, 16}, {53, 68, 16}, {69, 100, 32}, {101, 132, 32}, {133, 164, 32}};
  int added = 0;
  for (const auto& step : steps) {
    while (added < step.added) {
      EXPECT_EQ(list.Add(Item(added + 1)), added);
      ++added;
    }
    EXPECT_EQ(list.Count, step.added);
    EXPECT_EQ(list.Capacity, step.capacity) << "after " << step.added << " items";
    EXPECT_EQ(list.Delta, step.delta) << "after " << step.added << " items";
  }
  for (int i = 0; i < added; ++i)
    ASSERT_EQ(list.GetItem(i), Item(i + 1));
}

TEST(PointerList, ShrinksToCountAtMultiplesOfDelta) {
  TAList list;
  for (int i = 0; i < 100; ++i)
    list.Add(Item(i));
  // 100 adds end at capacity 100 with Delta 32, that is 68 + 32.
  ASSERT_EQ(list.Capacity, 100);
  ASSERT_EQ(list.Delta, 32);
  std::vector<int32_t> capacities;
  int32_t last = list.Capacity;
  while (list.Count > 0) {
    list.Delete(list.Count - 1);
    if (list.Capacity != last) capacities.push_back(last = list.Capacity);
  }
  // Capacity drops to the count only when the count reaches a multiple of 32: 96, 64, 32, then 0,
  // where the storage is freed.
  EXPECT_EQ(capacities, (std::vector<int32_t>{96, 64, 32, 0}));
  EXPECT_EQ(list.Items, nullptr);
  // After emptying, Delta is back to 4 and the first add allocates four slots again.
  list.Add(Item(7));
  EXPECT_EQ(list.Capacity, 4);
  EXPECT_EQ(list.Delta, 4);
}

TEST(PointerList, SmallListShrinksOnlyAtMultiples) {
  TAList list;
  for (int i = 0; i < 3; ++i)
    list.Add(Item(i));
  // Counts 2 and 1 are not multiples of 4, so capacity stays at 4; at 0 it is freed.
  list.Delete(0);
  EXPECT_EQ(list.Capacity, 4);
  list.Delete(0);
  list.Delete(0);
  EXPECT_EQ(list.Capacity, 0);
  EXPECT_EQ(list.Items, nullptr);
}

TEST(PointerList, AfterShrinkTheNextAddGrowsAtOnce) {
  TAList list;
  for (int i = 0; i < 5; ++i)
    list.Add(Item(i));  // capacity 8
  list.Delete(4);       // count 4: shrink to 4
  ASSERT_EQ(list.Capacity, 4);
  // The shrunk list is full, so one more item grows it by Delta to 8.
  list.Add(Item(9));
  EXPECT_EQ(list.Capacity, 8);
}

TEST(PointerList, DeleteClosesTheGapInOrder) {
  TAList list;
  for (int i = 1; i <= 6; ++i)
    list.Add(Item(i));
  list.Delete(0);
  list.Delete(4);  // the last one: nothing moves
  // After the first removal, index 1 holds item 3; deleting it keeps the order of the rest.
  list.Delete(1);
  ASSERT_EQ(list.Count, 3);
  EXPECT_EQ(list.GetItem(0), Item(2));
  EXPECT_EQ(list.GetItem(1), Item(4));
  EXPECT_EQ(list.GetItem(2), Item(5));
}

TEST(PointerList, FirstOccurrenceAndNil) {
  TAList list;
  list.Add(Item(5));
  list.Add(nullptr);
  list.Add(Item(5));
  // IndexOf and Remove act on the first match; Remove returns that index, or -1 with the list
  // unchanged when nothing matches.
  EXPECT_EQ(list.IndexOf(Item(5)), 0);
  EXPECT_EQ(list.IndexOf(nullptr), 1);
  EXPECT_EQ(list.Remove(Item(5)), 0);
  EXPECT_EQ(list.IndexOf(Item(5)), 1);
  EXPECT_EQ(list.Remove(Item(77)), -1);
  EXPECT_EQ(list.Count, 2);
}

TEST(PointerList, IndexErrorsRaiseAndLeaveTheListUnchanged) {
  TAList list;
  list.Add(Item(1));
  list.Add(Item(2));
  const struct {
    bool is_delete;
    int32_t index;
    const char* message;
    const char* location;
  } cases[] = {
      {false, -1, "Getitem index out of bounds.", "TAList.GetItem"},
      {false, 2, "Getitem index out of bounds.", "TAList.GetItem"},
      {true, 2, "Delete index out of bounds.", "TAList.Delete"},
      {true, -1, "Delete index out of bounds.", "TAList.Delete"},
  };
  // Each bad index raises a non-fatal Exception whose Raiser is the list itself and writes one log
  // entry; count, capacity and items stay as they were.
  for (const auto& c : cases) {
    test::TakeLog();
    try {
      if (c.is_delete) {
        list.Delete(c.index);
      } else {
        list.GetItem(c.index);
      }
      ADD_FAILURE() << "no error at " << c.index;
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
      EXPECT_EQ(e.Location, c.location);
      EXPECT_EQ(e.Raiser, &list);
      EXPECT_FALSE(e.Fatal);
    }
    // The logged message has a space before its closing quote and ends with two CR LF pairs.
    EXPECT_EQ(test::TakeLog(), std::string("Exception raise with message \"") + c.message +
                                   " \" by raiser TAList at location \"" + c.location +
                                   "\".\r\n\r\n");
    EXPECT_EQ(list.Count, 2);
    EXPECT_EQ(list.Capacity, 4);
    EXPECT_EQ(list.GetItem(1), Item(2));
  }
}

}  // namespace
}  // namespace foot
