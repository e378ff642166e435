/*
 * Checks the text forms of numbers: UIntToHex and UInt64ToHex give uppercase hex with no prefix or
 * leading zeros, and IntToText and Int64ToText give decimal with a minus sign, down to each type's
 * minimum.
 */
#include "foot/support/number_text.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace foot {
namespace {

TEST(NumberText, UIntToHex) {
  const struct {
    uint32_t value;
    const char* text;
  } cases[] = {{0, "0"}, {255, "FF"}, {0xFFFFFFFFu, "FFFFFFFF"}, {0x1000, "1000"}, {0xABC, "ABC"}};
  for (const auto& c : cases)
    EXPECT_EQ(UIntToHex(c.value), c.text) << c.value;
}

TEST(NumberText, UInt64ToHex) {
  const struct {
    uint64_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {0xFFFFFFFFu, "FFFFFFFF"},
               {0x7FFF591C2D90ull, "7FFF591C2D90"},
               {0x100000000ull, "100000000"},
               {~0ull, "FFFFFFFFFFFFFFFF"}};
  for (const auto& c : cases)
    EXPECT_EQ(UInt64ToHex(c.value), c.text) << c.value;
}

// The int32 minimum is in the table because its magnitude, 2147483648, does not fit in int32.
TEST(NumberText, IntToText) {
  const struct {
    int32_t value;
    const char* text;
  } cases[] = {{0, "0"},
               {-15, "-15"},
               {1000, "1000"},
               {-1, "-1"},
               {2147483647, "2147483647"},
               {std::numeric_limits<int32_t>::min(), "-2147483648"}};
  for (const auto& c : cases)
    EXPECT_EQ(IntToText(c.value), c.text) << c.value;
}

TEST(NumberText, Int64ToText) {
  // 4294967295, the largest uint32, lies outside int32 and must still print whole.
  EXPECT_EQ(Int64ToText(4294967295LL), "4294967295");
  EXPECT_EQ(Int64ToText(std::numeric_limits<int64_t>::min()), "-9223372036854775808");
  EXPECT_EQ(Int64ToText(std::numeric_limits<int64_t>::max()), "9223372036854775807");
}

// A second result assigned to the same string must replace the first completely: "7", with nothing
// left over from "123456".
TEST(NumberText, SecondNumberStandsAloneInTheSameVariable) {
  std::string text = IntToText(123456);
  text = IntToText(7);
  EXPECT_EQ(text, "7");
}

}  // namespace
}  // namespace foot
