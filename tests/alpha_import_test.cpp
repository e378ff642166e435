/*
 * Tests ImportAlpha, which reads a BMP mask and writes one channel, or the truncated average of
 * blue, green and red, of each mask pixel into the alpha byte of the matching image pixel. It also
 * calls the row routines ChannelToAlpha and AverageToAlpha directly. Each test writes a mask built
 * by BuildBmp into the fixture's folder, makes an image from known bytes, and compares alpha and
 * colours afterwards. Refused files must throw Exception, leave every pixel as it was and log
 * their reason. Size mismatches and bad channels return false without touching the image.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "bitmap_builder.h"
#include "foot/image/codec/alpha_import.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;
using test::AlphaMask;
using test::BlueMask;
using test::BmpRecipe;
using test::BuildBmp;
using test::GreenMask;
using test::PixelsOf;
using test::RedMask;
using test::WithLE32;

// The alpha bytes of an image.
std::vector<uint8_t> AlphaOf(const TFoot& image) {
  std::vector<uint8_t> alpha;
  const auto pixels = PixelsOf(image);
  // Pixels are four bytes with alpha last, so bytes 3, 7, 11 and so on are taken; an image with no
  // block gives an empty vector.
  for (std::size_t i = 3; i < pixels.size(); i += 4)
    alpha.push_back(pixels[i]);
  return alpha;
}

// Every byte but the alpha bytes.
std::vector<uint8_t> ColoursOf(const TFoot& image) {
  std::vector<uint8_t> colours;
  const auto pixels = PixelsOf(image);
  for (std::size_t i = 0; i < pixels.size(); ++i) {
    // Paired with AlphaOf: comparing these before and after an import shows that it wrote nothing
    // but alpha.
    if (i % 4 != 3) colours.push_back(pixels[i]);
  }
  return colours;
}

class AlphaImportTest : public test::ImageFileTest {
 protected:
  std::string WriteMask(const BmpRecipe& layout) {
    // Every call writes the same name, so each mask replaces the one before it.
    const std::string file = dir_.File("mask.bmp");
    test::WriteFile(file, BuildBmp(layout));
    return file;
  }
};

TEST_F(AlphaImportTest, EachChannelOfTheFirstPixel) {
  // Mask bytes are blue, green, red in file order; only the first pixel is non-zero, so the other
  // two alphas must come out 0, and the average is (10+20+30)/3 = 20.
  std::vector<uint8_t> mask = {10, 20, 30, 0, 0, 0, 0, 0, 0};
  const std::string file = WriteMask({3, 1, false, 24, mask});
  const struct {
    int32_t channel;
    uint8_t alpha;
  } cases[] = {{asBlue, 10}, {asGreen, 20}, {asRed, 30}, {asAverage, 20}};
  for (const auto& c : cases) {
    // CountingBytes(12, 100) gives alphas 103, 107 and 111 before the import, so a 0 afterwards
    // proves a write.
    auto image = test::MakeImage(3, 1, test::CountingBytes(12, 100));
    const auto colours = ColoursOf(*image);
    EXPECT_TRUE(image->ImportAlpha(file, c.channel, false)) << c.channel;
    EXPECT_EQ(AlphaOf(*image), (std::vector<uint8_t>{c.alpha, 0, 0})) << c.channel;
    EXPECT_EQ(ColoursOf(*image), colours);
  }
}

TEST_F(AlphaImportTest, AverageTruncatesEverySum) {
  for (uint32_t sum = 0; sum <= 765; ++sum) {
    // Splits each sum 0..765 into three bytes of at most 255 each, e.g. 600 gives b 90, g 255, r
    // 255 and 300 gives b 0, g 45, r 255.
    const uint8_t b = static_cast<uint8_t>(sum > 510 ? sum - 510 : 0);
    const uint8_t g = static_cast<uint8_t>(sum - b > 255 ? sum - b - 255 : 0);
    const uint8_t r = static_cast<uint8_t>(sum - b - g);
    const uint8_t mask[3] = {b, g, r};
    uint8_t pixel[4] = {1, 2, 3, 4};
    AverageToAlpha(pixel, mask, 1);
    // Integer division truncates: a sum of 2 gives 0, 764 gives 254 and 765 gives 255.
    EXPECT_EQ(pixel[3], sum / 3) << sum;
    // The colour bytes 1, 2 and 3 must still add up to 6.
    EXPECT_EQ(pixel[0] + pixel[1] + pixel[2], 6);
  }
  // 255+255+254 = 764, and 764/3 = 254.67, which truncates to 254, not 255.
  const uint8_t mask[3] = {255, 255, 254};
  uint8_t pixel[4] = {};
  AverageToAlpha(pixel, mask, 1);
  EXPECT_EQ(pixel[3], 254);
}

// The same through a mask file with one pixel per sum in one long row, in 24 and 32
// bits: the rows are turned into alpha in vector blocks where the processor has them.
TEST_F(AlphaImportTest, ImportedAverageTruncatesEverySumAlongARow) {
  // One pixel per sum 0..765, with 766 pixels in a single row.
  constexpr int32_t Width = 766;
  for (const uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
    const std::size_t bytes = static_cast<std::size_t>(bits) / 8;
    std::vector<uint8_t> mask(Width * bytes, 0);
    for (uint32_t sum = 0; sum < Width; ++sum) {
      uint32_t left = sum;
      for (std::size_t c = 0; c < 3; ++c) {
        // Fills the channels greedily, e.g. sum 300 gives bytes 255, 45, 0; at 32 bits the fourth
        // byte stays 0.
        const uint32_t part = std::min<uint32_t>(left, 255);
        mask[sum * bytes + c] = static_cast<uint8_t>(part);
        left -= part;
      }
    }
    const std::string file = WriteMask({Width, 1, false, bits, mask});
    auto image = test::MakeImage(Width, 1, std::vector<uint8_t>(Width * 4, 0));
    ASSERT_TRUE(image->ImportAlpha(file, asAverage, false)) << bits;
    const std::vector<uint8_t> alpha = AlphaOf(*image);
    for (uint32_t sum = 0; sum < Width; ++sum)
      ASSERT_EQ(alpha[sum], sum / 3) << bits << " bits, sum " << sum;
  }
}

TEST_F(AlphaImportTest, RoutinesWriteOnlyAlphaAndNothingForZeroPixels) {
  const auto mask = test::CountingBytes(12, 1);
  std::vector<uint8_t> pixels(16, 0xEE);
  // A pixel count of 0 must write nothing.
  ChannelToAlpha(pixels.data(), mask.data(), 0, asRed);
  AverageToAlpha(pixels.data(), mask.data(), 0);
  EXPECT_EQ(pixels, std::vector<uint8_t>(16, 0xEE));
  // With asRed, mask bytes 2, 5 and 8 (values 3, 6 and 9) go to alphas 3, 7 and 11.
  ChannelToAlpha(pixels.data(), mask.data(), 3, asRed);  // the fourth pixel stays
  EXPECT_EQ(pixels, (std::vector<uint8_t>{0xEE, 0xEE, 0xEE, 3, 0xEE, 0xEE, 0xEE, 6, 0xEE, 0xEE,
                                          0xEE, 9, 0xEE, 0xEE, 0xEE, 0xEE}));
  // The fifth argument is the mask's bytes per pixel: green is then read at bytes 1 and 5, giving
  // 2 and 6.
  ChannelToAlpha(pixels.data(), mask.data(), 2, asGreen, 4);  // 4-byte mask pixels
  EXPECT_EQ(pixels[3], 2);
  EXPECT_EQ(pixels[7], 6);
}

TEST_F(AlphaImportTest, RowOrdersAndPadding) {
  // 3 pixels wide: 9-byte rows with 3 bytes of padding in the file.
  const auto mask = test::CountingBytes(18, 1);
  for (bool top_down : {false, true}) {
    const std::string file = WriteMask({3, 2, top_down, 24, mask});
    auto image = test::MakeImage(3, 2, std::vector<uint8_t>(24, 0));
    EXPECT_TRUE(image->ImportAlpha(file, asBlue, false));
    // Both row orders give the same alpha, so rows are matched in picture order, not file order.
    EXPECT_EQ(AlphaOf(*image), (std::vector<uint8_t>{1, 4, 7, 10, 13, 16})) << top_down;
  }
}

TEST_F(AlphaImportTest, ThirtyTwoBitMasksAreReadAtFourBytesPerPixel) {
  // The fourth byte of each pixel, 99, must be skipped: red is byte 2 (30, 60, 90) and the average
  // is (10+20+30)/3 = 20, and so on.
  const std::vector<uint8_t> mask = {10, 20, 30, 99, 40, 50, 60, 99, 70, 80, 90, 99};
  const struct {
    const char* what;
    BmpRecipe layout;
  } cases[] = {
      {"no compression", {3, 1, false, 32, mask}},
      {"bit fields after a 40-byte header",
       {3, 1, false, 32, mask, 40, false, test::BiBitFields, {RedMask, GreenMask, BlueMask}}},
      {"bit fields in a 108-byte header, top-down",
       {.width = 3,
        .height = 1,
        .top_down = true,
        .bits = 32,
        .pixels = mask,
        .info_size = 108,
        .compression = test::BiBitFields,
        .masks = {RedMask, GreenMask, BlueMask, AlphaMask}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = WriteMask(c.layout);
    auto image = test::MakeImage(3, 1, std::vector<uint8_t>(12, 0));
    EXPECT_TRUE(image->ImportAlpha(file, asRed, false));
    EXPECT_EQ(AlphaOf(*image), (std::vector<uint8_t>{30, 60, 90}));
    EXPECT_TRUE(image->ImportAlpha(file, asAverage, false));
    EXPECT_EQ(AlphaOf(*image), (std::vector<uint8_t>{20, 50, 80}));
  }
}

TEST_F(AlphaImportTest, ImageMagickBitfieldMask) {
  auto image = test::MakeImage(3, 2, std::vector<uint8_t>(24, 0));
  // A stored bit-field file from the test data folder, read through the green channel.
  EXPECT_TRUE(image->ImportAlpha(
      std::string(FOOT_TEST_DATA_DIR) + "/imagemagick_v5_32_bitfields.bmp", asGreen, false));
  EXPECT_EQ(AlphaOf(*image), (std::vector<uint8_t>{20, 50, 80, 110, 140, 170}));
}

TEST_F(AlphaImportTest, MismatchedSizesLeaveTheImageUntouchedAndUncopied) {
  // Each mask differs from the 3x2 image in width, height or both; 3x1 has the right width but too
  // few rows.
  const struct { int32_t w, h; } masks[] = {{2, 2}, {3, 3}, {4, 2}, {3, 1}};
  for (const auto& m : masks) {
    const std::string file =
        WriteMask({m.w, m.h, false, 24, std::vector<uint8_t>(m.w * m.h * 3, 9)});
    const auto pixels = test::CountingBytes(24, 5);
    auto image = test::MakeImage(3, 2, pixels);
    TFoot other;
    // Share the image's record, so that a copy would show.
    FootManager->ReleaseData(other.Data, KindFootData);
    other.Data = image->Data;
    ++other.Data->RefCount;
    TFootData* before = image->Data;
    EXPECT_FALSE(image->ImportAlpha(file, asBlue, false)) << m.w << "x" << m.h;
    // Both the record pointer and the bytes are unchanged, so the size check comes before any
    // private copy.
    EXPECT_EQ(image->Data, before);
    EXPECT_EQ(PixelsOf(*image), pixels);
  }
}

TEST_F(AlphaImportTest, InvalidChannelChangesNoPixel) {
  const std::string file = WriteMask({2, 1, false, 24, {1, 2, 3, 4, 5, 6}});
  // Channels outside asBlue..asAverage return false rather than throwing.
  for (int32_t channel : {4, -1, 255}) {
    const auto pixels = test::CountingBytes(8, 50);
    auto image = test::MakeImage(2, 1, pixels);
    EXPECT_FALSE(image->ImportAlpha(file, channel, false)) << channel;
    EXPECT_EQ(PixelsOf(*image), pixels);
  }
}

TEST_F(AlphaImportTest, MissingMaskCreatesNoFile) {
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  EXPECT_FALSE(image->ImportAlpha(dir_.File("none.bmp"), asBlue, false));
  // The missing file is only read, never created.
  EXPECT_FALSE(fs::exists(dir_.File("none.bmp")));
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint8_t>{1, 2, 3, 4}));
}

TEST_F(AlphaImportTest, EmptyImageWithAnEmptyMask) {
  const struct { int32_t w, h; } sizes[] = {{0, 0}, {0, 3}, {3, 0}};
  for (const auto& s : sizes) {
    const std::string file = dir_.File("empty.bmp");
    // A tail of 0 means the header is followed by no pixel bytes, which matches a zero-area image.
    test::WriteFile(file, test::BmpHeaderOnly(s.w, s.h, 24, 0));
    TFoot image;
    image.SetSize(s.w, s.h, false);
    EXPECT_TRUE(image.ImportAlpha(file, asAverage, false)) << s.w << "x" << s.h;
  }
}

TEST_F(AlphaImportTest, PrivateCopyUnlessSkipUnique) {
  const std::string file = WriteMask({2, 1, false, 24, {7, 7, 7, 8, 8, 8}});
  const std::string picture = dir_.File("pic.f");
  ASSERT_TRUE(test::MakeImage(2, 1, std::vector<uint8_t>(8, 1))->SaveToFile(picture));

  TFoot a, b;
  ASSERT_TRUE(a.LoadFromFile(picture));
  // Loading returns false here, but b still ends up on a's named record, as the two alpha checks
  // below show.
  EXPECT_FALSE(b.LoadFromFile(picture));  // shares a's named record
  TFootData* shared = a.Data;
  EXPECT_TRUE(a.ImportAlpha(file, asBlue, false));
  // Without the skip flag, the import moves a onto a new, unnamed record and leaves b on the old
  // one, with alpha 1, 1.
  EXPECT_NE(a.Data, shared);
  EXPECT_EQ(a.Data->Name, "");
  EXPECT_EQ(AlphaOf(a), (std::vector<uint8_t>{7, 8}));
  EXPECT_EQ(AlphaOf(b), (std::vector<uint8_t>{1, 1}));

  TFoot c;
  EXPECT_FALSE(c.LoadFromFile(picture));
  // With the third argument true, no copy is made, so b, which shares the record, sees the red
  // bytes 7 and 8.
  EXPECT_TRUE(c.ImportAlpha(file, asRed, true));  // written into the shared record
  EXPECT_EQ(c.Data, b.Data);
  EXPECT_EQ(AlphaOf(b), (std::vector<uint8_t>{7, 8}));
}

TEST_F(AlphaImportTest, RefusedAndShortMasksChangeNoAlpha) {
  auto with_bits = [](std::vector<uint8_t> b, uint16_t bits) {
    return test::WithLE16(b, 28, bits);
  };
  // Byte offsets of the pixel-offset field in the file header and of the compression field in the
  // information header.
  constexpr std::size_t off_bits = 10;
  constexpr std::size_t compression = 30;
  // 4 pixels wide: 12-byte rows, which 32-bit rows of 16 bytes would outrun.
  const auto pixels24 = test::CountingBytes(24, 1);
  const auto good = BuildBmp({4, 2, false, 24, pixels24});
  std::vector<uint8_t> short_rows = good;
  // Rows are 12 bytes with no padding, so cutting 4 bytes shortens the last row.
  short_rows.resize(short_rows.size() - 4);
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"8-bit mask", with_bits(good, 8), "depth of 8 bits not supported"},
      {"16-bit mask", with_bits(good, 16), "depth of 16 bits not supported"},
      {"rows missing", short_rows, "file shorter than its header declares"},
      {"32 bits, rows of 3 bytes", with_bits(good, 32), "file shorter than its header declares"},
      {"offset 0", WithLE32(good, off_bits, 0), "pixel offset inside the headers"},
      {"offset inside a 124-byte header",
       WithLE32(BuildBmp({4, 2, false, 24, pixels24, 124}), off_bits, 54),
       "pixel offset inside the headers"},
      {"offset past the end", WithLE32(good, off_bits, static_cast<uint32_t>(good.size() + 1)),
       "pixel offset past the end of the file"},
      {"RLE8", with_bits(WithLE32(good, compression, test::BiRle8), 8),
       "compression 1 not supported"},
      {"RLE4", with_bits(WithLE32(good, compression, test::BiRle4), 4),
       "compression 2 not supported"},
      {"JPEG", WithLE32(good, compression, test::BiJpeg), "compression 4 not supported"},
      {"PNG", WithLE32(good, compression, test::BiPng), "compression 5 not supported"},
      {"bit fields, red and blue swapped",
       BuildBmp({.width = 4,
                 .height = 2,
                 .bits = 32,
                 .pixels = test::CountingBytes(32, 1),
                 .info_size = 108,
                 .compression = test::BiBitFields,
                 .masks = {BlueMask, GreenMask, RedMask, AlphaMask}}),
       "bit-field masks not supported"},
      {"bit fields on 24 bits", WithLE32(good, compression, test::BiBitFields),
       "bit fields not valid for 24 bits"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir_.File("bad.bmp");
    test::WriteFile(file, c.bytes);
    // Every case starts from the same 4x2 image, so a change to any byte shows.
    const auto pixels = test::CountingBytes(32, 30);
    auto image = test::MakeImage(4, 2, pixels);
    EXPECT_THROW(image->ImportAlpha(file, asBlue, false), Exception);
    EXPECT_EQ(PixelsOf(*image), pixels);
    // The log must hold exactly one refusal naming the file, the reason and the source
    // TFoot.ImportAlpha.
    EXPECT_EQ(test::TakeLog(),
              RefusalEntry("Cannot read mask file \"" + file + "\": " + c.reason + ".",
                           "TFoot.ImportAlpha"));
  }
}

TEST_F(AlphaImportTest, MaskShorterThanItsHeadersGivesTheStreamError) {
  const std::string file = dir_.File("tiny.bmp");
  // 20 bytes are shorter than even the 14-byte file header plus a 40-byte information header, so
  // the stream read fails before any field is checked.
  test::WriteFile(file, std::vector<uint8_t>(20, 0));
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  EXPECT_THROW(image->ImportAlpha(file, asBlue, false), Exception);
  EXPECT_EQ(PixelsOf(*image), (std::vector<uint8_t>{1, 2, 3, 4}));
  // The logged entry comes from the stream, not from ImportAlpha.
  EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot readbuffer from stream for file \"" + file + "\".",
                                         "TAFileStream.ReadBuffer"));
}

}  // namespace
}  // namespace foot
