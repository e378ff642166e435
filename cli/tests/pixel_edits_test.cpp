// --invert, --bleed, premultiplying and trimming on small pictures whose answers can be
// worked out by hand, and premultiplying on every colour and alpha pair.
#include "pixel_edits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/image/foot_object.h"

namespace foot::cli {
namespace {

// A pixel: blue, green, red, alpha.
using Px = std::vector<uint8_t>;

// Flattens the pixels in order into one BGRA byte buffer, the layout the edit functions take.
std::vector<uint8_t> Join(const std::vector<Px>& pixels) {
  std::vector<uint8_t> bytes;
  for (const Px& p : pixels)
    bytes.insert(bytes.end(), p.begin(), p.end());
  return bytes;
}

// Alpha becomes 255 minus alpha (0 to 255, 100 to 155); the count is in pixels, and the colour
// bytes stay.
TEST(PixelEdits, InvertAlphaTouchesOnlyAlpha) {
  std::vector<uint8_t> bits = Join({{1, 2, 3, 0}, {4, 5, 6, 255}, {7, 8, 9, 100}});
  InvertAlpha(bits.data(), 3);
  EXPECT_EQ(bits, Join({{1, 2, 3, 255}, {4, 5, 6, 0}, {7, 8, 9, 155}}));
}

// Filled pixels take colour with alpha 0; any pixel with alpha 1 or more keeps its bytes. The mean
// rounds half up: blue (0 + 3) / 2 = 1.5 gives 2, red (255 + 250) / 2 = 252.5 gives 253. In the 5
// x 1 case the middle pixel is equally far from both ends and takes their mean, 100.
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
    // Works in place on width by height pixels, with no stride.
    BleedColours(bits.data(), c.width, c.height);
    EXPECT_EQ(bits, Join(c.out));
  }
}

TEST(PixelEdits, BleedReachesEveryPixelOfALargeImage) {
  // One visible pixel in a corner: every other pixel ends with its colour, alpha 0.
  const int32_t w = 97;
  const int32_t h = 61;
  std::vector<uint8_t> bits(static_cast<std::size_t>(w) * h * 4, 0);
  // Sets the last pixel, the bottom-right corner, as far as possible from pixel 0.
  bits[4 * (w * h - 1) + 0] = 11;
  bits[4 * (w * h - 1) + 1] = 22;
  bits[4 * (w * h - 1) + 2] = 33;
  bits[4 * (w * h - 1) + 3] = 255;
  BleedColours(bits.data(), w, h);
  // Stops before the last pixel, which keeps alpha 255.
  for (std::size_t p = 0; p + 1 < static_cast<std::size_t>(w) * h; ++p) {
    ASSERT_EQ(Px(bits.begin() + 4 * p, bits.begin() + 4 * p + 4), (Px{11, 22, 33, 0})) << p;
  }
}

TEST(PixelEdits, PremultiplyEveryColourAndAlpha) {
  // Pixel k holds alpha k / 256 and colours made from k % 256; every (c, a) pair appears
  // in each of the three colour bytes.
  std::vector<uint8_t> bits(65536 * 4);
  // k's high byte is the alpha and its low byte c, so byte 0 sees all 65536 (c, a) pairs. 255 - c
  // and c ^ 0x5A each map 0..255 onto itself, so bytes 1 and 2 see every pair too.
  for (std::size_t k = 0; k < 65536; ++k) {
    const auto c = static_cast<uint8_t>(k);
    bits[4 * k + 0] = c;
    bits[4 * k + 1] = static_cast<uint8_t>(255 - c);
    bits[4 * k + 2] = static_cast<uint8_t>(c ^ 0x5A);
    bits[4 * k + 3] = static_cast<uint8_t>(k >> 8);
  }
  const std::vector<uint8_t> before = bits;
  PremultiplyAlpha(bits.data(), 65536);
  for (std::size_t k = 0; k < 65536; ++k) {
    const unsigned a = before[4 * k + 3];
    for (std::size_t c = 0; c < 3; ++c) {
      // The rounded product c * a / 255: c 200, a 128 gives (25600 + 127) / 255 = 100.
      ASSERT_EQ(bits[4 * k + c], (before[4 * k + c] * a + 127) / 255)
          << "colour " << int{before[4 * k + c]} << ", alpha " << a;
    }
    ASSERT_EQ(bits[4 * k + 3], a);
  }
}

TEST(PixelEdits, PremultiplyStopsAtCount) {
  // 17 of 18 pixels: a block of 16, one more on its own, and one left alone.
  const Px before = {200, 100, 50, 128};
  std::vector<Px> in(18, before);
  // 200, 100 and 50 under alpha 128 round to 100, 50 and 25; the 18th pixel past the count must
  // come out untouched.
  std::vector<Px> out(17, Px{100, 50, 25, 128});
  out.push_back(before);
  std::vector<uint8_t> bits = Join(in);
  PremultiplyAlpha(bits.data(), 17);
  EXPECT_EQ(bits, Join(out));
}

// A width x height picture, transparent but for the pixels at the given (x, y).
std::vector<uint8_t> Visible(int32_t width, int32_t height,
                             const std::vector<std::pair<int32_t, int32_t>>& at,
                             uint8_t alpha = 255) {
  std::vector<uint8_t> bits(static_cast<std::size_t>(width) * height * 4, 0);
  // i starts at each pixel's alpha byte, so i - 3 is its blue byte, set to 0xEE so that only alpha
  // can decide visibility.
  for (std::size_t i = 3; i < bits.size(); i += 4)
    bits[i - 3] = 0xEE;  // colour under alpha 0 does not count
  for (const auto& [x, y] : at)
    bits[4 * (static_cast<std::size_t>(y) * width + x) + 3] = alpha;
  return bits;
}

// The box is the smallest one holding every pixel with nonzero alpha; with none it is the whole
// image, and 0 x 0 gives all zeros. In the last case x runs 1 to 5 and y 1 to 4, giving 1, 1, 5 x
// 4.
TEST(PixelEdits, OpaqueBoxHoldsEveryVisiblePixel) {
  const struct {
    const char* name;
    int32_t width, height;
    std::vector<uint8_t> bits;
    TrimBox box;
  } cases[] = {
      {"top-left pixel", 5, 4, Visible(5, 4, {{0, 0}}), {0, 0, 1, 1}},
      {"top-right pixel", 5, 4, Visible(5, 4, {{4, 0}}), {4, 0, 1, 1}},
      {"bottom-left pixel", 5, 4, Visible(5, 4, {{0, 3}}), {0, 3, 1, 1}},
      {"bottom-right pixel", 5, 4, Visible(5, 4, {{4, 3}}), {4, 3, 1, 1}},
      {"alpha 1 counts", 5, 4, Visible(5, 4, {{2, 1}}, 1), {2, 1, 1, 1}},
      {"every pixel visible",
       3,
       2,
       Visible(3, 2, {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {1, 1}, {2, 1}}),
       {0, 0, 3, 2}},
      {"two opposite corners", 5, 4, Visible(5, 4, {{0, 0}, {4, 3}}), {0, 0, 5, 4}},
      {"no visible pixel: the whole image", 5, 4, Visible(5, 4, {}), {0, 0, 5, 4}},
      {"1 x 1 visible", 1, 1, Visible(1, 1, {{0, 0}}), {0, 0, 1, 1}},
      {"1 x 1 transparent", 1, 1, Visible(1, 1, {}), {0, 0, 1, 1}},
      {"0 x 0", 0, 0, {}, {0, 0, 0, 0}},
      {"touching the right and bottom edges",
       6,
       5,
       Visible(6, 5, {{3, 2}, {5, 3}, {4, 4}}),
       {3, 2, 3, 3}},
      {"left and right ends on different rows",
       7,
       6,
       Visible(7, 6, {{5, 1}, {1, 2}, {3, 4}}),
       {1, 1, 5, 4}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const TrimBox b = OpaqueBox(c.bits.data(), c.width, c.height);
    EXPECT_EQ(b.x, c.box.x);
    EXPECT_EQ(b.y, c.box.y);
    EXPECT_EQ(b.width, c.box.width);
    EXPECT_EQ(b.height, c.box.height);
  }
}

TEST(PixelEdits, CropKeepsExactlyTheBoxPixels) {
  const int32_t width = 9;
  const int32_t height = 7;
  const TrimBox boxes[] = {
      {0, 0, 9, 7},  // the whole image: nothing moves
      {2, 1, 5, 4},  // inside
      {0, 3, 9, 4},  // full rows from lower down
      {4, 0, 5, 7},  // full columns on the right
      {8, 6, 1, 1},  // the last pixel
      {0, 0, 1, 7},  // the first column
  };
  for (const TrimBox& box : boxes) {
    SCOPED_TRACE(std::to_string(box.x) + ", " + std::to_string(box.y) + ", " +
                 std::to_string(box.width) + " x " + std::to_string(box.height));
    const std::vector<uint8_t> pixels =
        test::CountingBytes(static_cast<std::size_t>(width) * height * 4, 1);
    std::vector<uint8_t> expected;
    for (int32_t y = box.y; y < box.y + box.height; ++y) {
      const auto row = pixels.begin() + 4 * (y * width + box.x);
      expected.insert(expected.end(), row, row + 4 * box.width);
    }
    const auto image = test::MakeImage(width, height, pixels);
    // Packs the box's rows to the start of the buffer at the box's width, using the old width to
    // find them; ShrinkToBox then sets the new sizes, and ByteSize must become width times height
    // times 4.
    MoveBoxToStart(image->Data->Bits, image->Data->Width, box);
    ShrinkToBox(*image, box);
    EXPECT_EQ(image->Data->Width, box.width);
    EXPECT_EQ(image->Data->Height, box.height);
    EXPECT_EQ(image->Data->ByteSize, box.width * box.height * 4);
    EXPECT_EQ(test::PixelsOf(*image), expected);
  }
}

}  // namespace
}  // namespace foot::cli
