// --invert and --bleed on small pictures whose answers can be worked out by hand.
#include "pixel_edits.h"

#include <gtest/gtest.h>

#include <vector>

namespace foot::cli {
namespace {

// A pixel: blue, green, red, alpha.
using Px = std::vector<uint8_t>;

std::vector<uint8_t> Join(const std::vector<Px>& pixels) {
  std::vector<uint8_t> bytes;
  for (const Px& p : pixels)
    bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

TEST(PixelEdits, InvertAlphaTouchesOnlyAlpha) {
  std::vector<uint8_t> bits = Join({{1, 2, 3, 0}, {4, 5, 6, 255}, {7, 8, 9, 100}});
  InvertAlpha(bits.data(), 3);
  EXPECT_EQ(bits, Join({{1, 2, 3, 255}, {4, 5, 6, 0}, {7, 8, 9, 155}}));
}

TEST(PixelEdits, BleedFillsTransparentPixelsFromTheNearestVisibleOnes) {
  const Px t = {0, 0, 0, 0};  // transparent black
  const struct {
    const char* name;
    int32_t width, height;
    std::vector<Px> in, out;
  } cases[] = {
      {"one visible pixel colours its ring and the next",
       4,
       3,
       {t, t, t, t, t, {10, 20, 30, 1}, t, t, t, t, t, t},
       {{10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 1},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0},
        {10, 20, 30, 0}}},
      {"a pixel between two takes their rounded mean",
       3,
       1,
       {{0, 100, 255, 255}, t, {3, 0, 250, 9}},
       {{0, 100, 255, 255}, {2, 50, 253, 0}, {3, 0, 250, 9}}},
      {"the nearer colour wins over the farther",
       5,
       1,
       {{200, 200, 200, 255}, t, t, t, {0, 0, 0, 255}},
       {{200, 200, 200, 255},
        {200, 200, 200, 0},
        {100, 100, 100, 0},
        {0, 0, 0, 0},
        {0, 0, 0, 255}}},
      {"nothing visible: unchanged",
       2,
       2,
       {{1, 2, 3, 0}, t, t, {4, 5, 6, 0}},
       {{1, 2, 3, 0}, t, t, {4, 5, 6, 0}}},
      {"visible pixels keep their colour",
       2,
       1,
       {{9, 8, 7, 1}, {1, 2, 3, 255}},
       {{9, 8, 7, 1}, {1, 2, 3, 255}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bits = Join(c.in);
    BleedColours(bits.data(), c.width, c.height);
    EXPECT_EQ(bits, Join(c.out));
  }
}

TEST(PixelEdits, BleedReachesEveryPixelOfALargeImage) {
  // One visible pixel in a corner: every other pixel ends with its colour, alpha 0.
  const int32_t w = 97;
  const int32_t h = 61;
  std::vector<uint8_t> bits(static_cast<std::size_t>(w) * h * 4, 0);
  bits[4 * (w * h - 1) + 0] = 11;
  bits[4 * (w * h - 1) + 1] = 22;
  bits[4 * (w * h - 1) + 2] = 33;
  bits[4 * (w * h - 1) + 3] = 255;
  BleedColours(bits.data(), w, h);
  for (std::size_t p = 0; p + 1 < static_cast<std::size_t>(w) * h; ++p) {
    ASSERT_EQ(Px(bits.begin() + 4 * p, bits.begin() + 4 * p + 4), (Px{11, 22, 33, 0})) << p;
  }
}

}  // namespace
}  // namespace foot::cli
