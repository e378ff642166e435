/*
 * Checks the integer rectangle and number helpers on fixed cases, including empty results,
 * reversed bounds and the 32-bit limits. Each case gives its input beside the result it expects,
 * so a change in a helper shows up as the case that stops matching.
 */
#include "foot/image/geometry.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "test_support.h"

namespace foot {
namespace {

TEST(Geometry, ClipRect) {
  const TRect preview = MakeRect(0, 0, 249, 241);
  const struct {
    TRect r;
    TRect bounds;
    TRect expected;
  } cases[] = {
      {{300, 0, 400, 10}, preview, {400, 0, 400, 10}},      // misses on the right
      {{-10, 300, 500, 400}, preview, {0, 400, 249, 400}},  // misses below: both axes move
      {{-5, -5, 10, 10}, preview, {0, 0, 10, 10}},
      {{10, 10, 400, 400}, preview, {10, 10, 249, 241}},
      {{-20, 5, -1, 50}, preview, {0, 5, 0, 50}},  // ends left of the bounds
      {{5, -20, 50, -2}, preview, {5, 0, 50, 0}},  // ends above the bounds
      {{0, 0, 249, 241}, preview, {0, 0, 249, 241}},
      {{249, 0, 250, 1}, preview, {250, 0, 250, 1}},
  };
  for (const auto& c : cases) {
    TRect r = c.r;
    ClipRect(r, c.bounds);
    EXPECT_EQ(r, c.expected) << "clipping " << ::testing::PrintToString(c.r);
  }
}

// When lo is above hi, lo is expected to win: 5 and 20 in 10..3 both give 10.
TEST(Geometry, ClampInt) {
  const struct {
    int32_t v, lo, hi, expected;
  } cases[] = {{5, 0, 10, 5},  {-3, 0, 10, 0},  {12, 0, 10, 10},
               {5, 10, 3, 10}, {20, 10, 3, 10}, {INT32_MIN, 0, INT32_MAX, 0}};
  for (const auto& c : cases) {
    int32_t v = c.v;
    ClampInt(v, c.lo, c.hi);
    EXPECT_EQ(v, c.expected) << c.v << " in " << c.lo << ".." << c.hi;
  }
}

// The right and bottom edges are outside: with 0, 0, 10, 10, x or y of 10 is refused while 9 is
// accepted.
TEST(Geometry, PointInRectExcludesRightAndBottom) {
  EXPECT_TRUE(PointInRect(0, 0, 0, 0, 10, 10));
  EXPECT_TRUE(PointInRect(9, 9, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(10, 5, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(5, 10, 0, 0, 10, 10));
  EXPECT_FALSE(PointInRect(-1, 5, 0, 0, 10, 10));
}

TEST(Geometry, SmallRoutines) {
  EXPECT_TRUE(RectIsEmpty(MakeRect(5, 0, 5, 10)));
  EXPECT_TRUE(RectIsEmpty(MakeRect(0, 7, 10, 3)));
  EXPECT_FALSE(RectIsEmpty(MakeRect(0, 0, 1, 1)));
  EXPECT_EQ(MinInt(3, -4), -4);
  EXPECT_EQ(MinInt(2, 2), 2);
  EXPECT_EQ(AbsInt(-7), 7);
  EXPECT_EQ(AbsInt(7), 7);
  // The negation of INT32_MIN does not fit, so the expected result is INT32_MIN itself.
  EXPECT_EQ(AbsInt(INT32_MIN), INT32_MIN);
  EXPECT_EQ(SaturatingSub(5, 7), -2);
  // Results past either limit are expected to stop at that limit instead of wrapping, as 5 minus 7
  // and INT32_MIN minus INT32_MIN show exact values.
  EXPECT_EQ(SaturatingSub(INT32_MAX, -1), INT32_MAX);
  EXPECT_EQ(SaturatingSub(INT32_MIN, 1), INT32_MIN);
  EXPECT_EQ(SaturatingSub(INT32_MIN, INT32_MIN), 0);
  EXPECT_EQ(SaturatingSub(-1, INT32_MAX), INT32_MIN);
  const TPoint p = MakePoint(-3, 4);
  EXPECT_EQ(p.X, -3);
  EXPECT_EQ(p.Y, 4);
}

}  // namespace
}  // namespace foot
