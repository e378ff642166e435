// JPEG files: every colour space libjpeg writes (CMYK and YCCK converted as Pillow
// converts them), baseline, progressive and arithmetic-coded, read to the right pixels
// with their facts; headers that claim too many pixels refused before the block is asked
// for; cut and damaged files refused with the reason.
#include <gtest/gtest.h>

#include <cstdio>  // jpeglib.h needs FILE

#include <jpeglib.h>

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/support/exception.h"
#include "formats_test_support.h"
#include "jpeg_builder.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;

using test::Encode;
using test::EncodeOptions;

// 16 x 16 samples in four flat 8 x 8 quadrants (top left, top right, bottom left, bottom
// right), each of Components bytes from Quadrants.
Bytes Quadrants(const std::vector<Bytes>& quadrants) {
  Bytes samples;
  for (int y = 0; y < 16; ++y) {
    for (int x = 0; x < 16; ++x) {
      const Bytes& q = quadrants[(y / 8) * 2 + x / 8];
      samples.insert(samples.end(), q.begin(), q.end());
    }
  }
  return samples;
}

using test::FactOf;
using test::ReadOutcome;

ReadOutcome Read(const Bytes& file, uint64_t max_pixels = DefaultMaxPixels) {
  return test::DecodeBytes(file, "picture.jpg", max_pixels);
}

struct ColourCase {
  const char* name;
  EncodeOptions options;
  std::vector<Bytes> quadrants;  // the samples of each quadrant
  std::vector<Bytes> expected;   // red, green, blue of each quadrant
  const char* colour_space;
  const char* components;
};

// CMYK samples as Adobe writes them, 255 for no ink: red is C * K / 255 and so on.
const std::vector<Bytes> CmykQuadrants = {
    {255, 0, 0, 255}, {255, 255, 0, 255}, {200, 100, 50, 128}, {255, 255, 255, 0}};
const std::vector<Bytes> CmykColours = {{255, 0, 0}, {255, 255, 0}, {100, 50, 25}, {0, 0, 0}};

const std::vector<Bytes> RgbQuadrants = {
    {200, 30, 40}, {20, 180, 60}, {10, 40, 220}, {250, 250, 250}};

std::vector<ColourCase> ColourCases() {
  EncodeOptions grey;
  grey.input = grey.stored = JCS_GRAYSCALE;
  EncodeOptions rgb;
  rgb.stored = JCS_RGB;
  EncodeOptions cmyk;
  cmyk.input = cmyk.stored = JCS_CMYK;
  EncodeOptions ycck = cmyk;
  ycck.stored = JCS_YCCK;
  EncodeOptions progressive;
  progressive.progressive = true;
  EncodeOptions arithmetic;
  arithmetic.arithmetic = true;
  EncodeOptions progressive_cmyk = cmyk;
  progressive_cmyk.progressive = true;
  return {
      {"YCbCr", {}, RgbQuadrants, RgbQuadrants, "YCbCr", "3"},
      {"greyscale",
       grey,
       {{0}, {90}, {170}, {255}},
       {{0, 0, 0}, {90, 90, 90}, {170, 170, 170}, {255, 255, 255}},
       "greyscale",
       "1"},
      {"RGB", rgb, RgbQuadrants, RgbQuadrants, "RGB", "3"},
      {"CMYK", cmyk, CmykQuadrants, CmykColours, "CMYK", "4"},
      {"YCCK", ycck, CmykQuadrants, CmykColours, "YCCK", "4"},
      {"progressive", progressive, RgbQuadrants, RgbQuadrants, "YCbCr", "3"},
      {"arithmetic", arithmetic, RgbQuadrants, RgbQuadrants, "YCbCr", "3"},
      {"progressive CMYK", progressive_cmyk, CmykQuadrants, CmykColours, "CMYK", "4"},
  };
}

// Flat 8 x 8 blocks at quality 100 come back within rounding of the colour conversions.
TEST(JpegDecode, EveryColourSpaceToItsColours) {
  for (const ColourCase& c : ColourCases()) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(Encode(Quadrants(c.quadrants), 16, 16, c.options));
    ASSERT_EQ(read.message, "");
    ASSERT_EQ(read.allocations, 1);
    EXPECT_EQ(read.decoded.format, ImageFormat::Jpeg);
    ASSERT_EQ(read.decoded.width, 16);
    ASSERT_EQ(read.decoded.height, 16);
    EXPECT_EQ(FactOf(read.decoded, "colour_space"), c.colour_space);
    EXPECT_EQ(FactOf(read.decoded, "components"), c.components);
    EXPECT_EQ(FactOf(read.decoded, "progressive"), c.options.progressive ? "true" : "false");
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        const Bytes& rgb = c.expected[(y / 8) * 2 + x / 8];
        const uint8_t* pixel = &read.pixels[(y * 16 + x) * 4];
        SCOPED_TRACE("pixel " + std::to_string(x) + ", " + std::to_string(y));
        EXPECT_NEAR(pixel[0], rgb[2], 2);
        EXPECT_NEAR(pixel[1], rgb[1], 2);
        EXPECT_NEAR(pixel[2], rgb[0], 2);
        EXPECT_EQ(pixel[3], 255);
      }
    }
  }
}

// Subsampled chroma and a size that is no whole number of blocks: the picture keeps its
// size and the rows their order (a vertical gradient, each row brighter than the last).
TEST(JpegDecode, OddSizeSubsampledKeepsRowOrder) {
  constexpr int Width = 21, Height = 13;
  Bytes samples;
  for (int y = 0; y < Height; ++y) {
    for (int x = 0; x < Width * 3; ++x)
      samples.push_back(static_cast<uint8_t>(y * 19));
  }
  EncodeOptions options;
  options.full_chroma = false;
  const ReadOutcome read = Read(Encode(samples, Width, Height, options));
  ASSERT_EQ(read.message, "");
  ASSERT_EQ(read.decoded.width, Width);
  ASSERT_EQ(read.decoded.height, Height);
  for (int y = 0; y < Height; ++y) {
    const uint8_t* pixel = &read.pixels[(y * Width + Width / 2) * 4];
    EXPECT_NEAR(pixel[1], y * 19, 4) << "row " << y;
    EXPECT_EQ(pixel[3], 255);
  }
}

Bytes SmallJpeg(bool progressive = false) {
  EncodeOptions options;
  options.progressive = progressive;
  options.quality = 75;
  Bytes samples;
  for (int i = 0; i < 16 * 16 * 3; ++i)
    samples.push_back(static_cast<uint8_t>(i * 37));
  return Encode(samples, 16, 16, options);
}

// The file with the frame header's height and width set.
Bytes WithSize(Bytes file, uint16_t width, uint16_t height) {
  for (std::size_t i = 2; i + 9 < file.size(); ++i) {
    if (file[i] == 0xFF && (file[i + 1] == 0xC0 || file[i + 1] == 0xC2 || file[i + 1] == 0xC9)) {
      file[i + 5] = static_cast<uint8_t>(height >> 8);
      file[i + 6] = static_cast<uint8_t>(height);
      file[i + 7] = static_cast<uint8_t>(width >> 8);
      file[i + 8] = static_cast<uint8_t>(width);
      return file;
    }
  }
  ADD_FAILURE() << "no frame header";
  return file;
}

// Headers that claim more than the limits are refused before the block is asked for, the
// progressive ones before libjpeg makes its coefficient buffers; so is a baseline picture
// within the limits whose data is far too short for it.
TEST(JpegHostile, LargeClaimsRefusedBeforeAllocation) {
  struct Case {
    uint16_t width, height;
    bool progressive;
    uint64_t max_pixels;
    const char* reason;
  };
  const Case cases[] = {
      {65535, 65535, false, DefaultMaxPixels, "65500"},
      {65535, 65535, true, DefaultMaxPixels, "65500"},
      {20000, 20000, false, DefaultMaxPixels, "more than the limit"},
      {20000, 20000, true, DefaultMaxPixels, "more than the limit"},
      {16, 16, false, 255, "more than the limit"},
      {16, 16, true, 255, "more than the limit"},
      // The data of a 16 x 16 picture: 2 bits a block would take 562 KB.
      {8000, 6000, false, DefaultMaxPixels, "premature end of data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height) +
                 (c.progressive ? " progressive" : ""));
    const ReadOutcome read =
        Read(WithSize(SmallJpeg(c.progressive), c.width, c.height), c.max_pixels);
    EXPECT_EQ(read.allocations, 0);
    EXPECT_NE(read.message.find("JPEG: "), std::string::npos) << read.message;
    EXPECT_NE(read.message.find(c.reason), std::string::npos) << read.message;
  }
}

// The position of the end-of-image marker.
std::size_t EndMarker(const Bytes& file) {
  EXPECT_GE(file.size(), 4u);
  EXPECT_EQ(file[file.size() - 2], 0xFF);
  EXPECT_EQ(file[file.size() - 1], 0xD9);
  return file.size() - 2;
}

// Cut or damaged files: libjpeg would pad the first with grey and read past the others
// with a warning; each is refused with the reason, and none gives a picture.
TEST(JpegHostile, CutAndDamagedFilesRefused) {
  struct Case {
    const char* name;
    bool progressive;
    Bytes (*edit)(Bytes);
    const char* reason;
  };
  const Case cases[] = {
      {"cut in half", false, [](Bytes f) { return Bytes(f.begin(), f.begin() + f.size() / 2); },
       "JPEG: premature end of data."},
      {"cut in half, progressive", true,
       [](Bytes f) { return Bytes(f.begin(), f.begin() + f.size() / 2); },
       "JPEG: premature end of data."},
      {"no end marker", false, [](Bytes f) { return Bytes(f.begin(), f.end() - 2); },
       "JPEG: premature end of data."},
      {"cut in the header", false, [](Bytes f) { return Bytes(f.begin(), f.begin() + 30); },
       "JPEG: premature end of data."},
      {"a marker in the image data", false,
       [](Bytes f) {
         const std::size_t at = EndMarker(f) - 40;
         f[at] = 0xFF;
         f[at + 1] = 0xD9;
         return f;
       },
       "JPEG: corrupt JPEG data: premature end of data segment."},
      {"bytes before the end marker", false,
       [](Bytes f) {
         f.insert(f.begin() + static_cast<std::ptrdiff_t>(EndMarker(f)), {0x12, 0x34, 0x56});
         return f;
       },
       "JPEG: corrupt JPEG data: "},
      {"no frame header", false,
       [](Bytes f) {
         for (std::size_t i = 2; i + 1 < f.size(); ++i) {
           if (f[i] == 0xFF && f[i + 1] == 0xC0) f[i + 1] = 0xC8;  // JPG, a reserved type
         }
         return f;
       },
       "JPEG: unsupported JPEG process"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.edit(SmallJpeg(c.progressive)));
    EXPECT_NE(read.message.find(c.reason), std::string::npos) << read.message;
    EXPECT_TRUE(read.message.rfind("Cannot read \"", 0) == 0) << read.message;
    EXPECT_EQ(read.decoded.width, 0);
  }
  // The files before the damage are read.
  EXPECT_EQ(Read(SmallJpeg()).message, "");
  EXPECT_EQ(Read(SmallJpeg(true)).message, "");
}

// A progressive greyscale file of 704 scans (every coefficient alone, each refined bit by
// bit) is refused once it passes 500; the first 400 of those scans are read.
TEST(JpegHostile, TooManyScansRefused) {
  std::vector<jpeg_scan_info> scans;
  auto add = [&](int first, int last, int high, int low) {
    jpeg_scan_info scan{};
    scan.comps_in_scan = 1;
    scan.Ss = first;
    scan.Se = last;
    scan.Ah = high;
    scan.Al = low;
    scans.push_back(scan);
  };
  for (int k = 0; k < 64; ++k) {
    add(k, k, 0, 10);
    for (int bit = 10; bit > 0; --bit)
      add(k, k, bit, bit - 1);
  }
  ASSERT_EQ(scans.size(), 704u);
  EncodeOptions options;
  options.input = options.stored = JCS_GRAYSCALE;
  options.progressive = true;
  options.scans = scans;
  const Bytes samples(8 * 8, 77);
  const ReadOutcome read = Read(Encode(samples, 8, 8, options));
  EXPECT_NE(read.message.find("JPEG: more than 500 scans."), std::string::npos) << read.message;
  EXPECT_EQ(read.allocations, 0);

  options.scans.resize(400);
  const ReadOutcome fewer = Read(Encode(samples, 8, 8, options));
  EXPECT_EQ(fewer.message, "");
  EXPECT_EQ(fewer.allocations, 1);
}

// Width x Height samples of Components bytes: a busy pattern in the rows above Busy_rows,
// one flat colour below them.
Bytes BusyAbove(int width, int height, int components, int busy_rows) {
  Bytes samples;
  uint32_t state = 12345;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width * components; ++x) {
      state = state * 1103515245u + 12345u;
      samples.push_back(y < busy_rows ? static_cast<uint8_t>((x * 3 + y * 5 + (state >> 27)) & 0xFF)
                                      : 200);
    }
  }
  return samples;
}

Bytes CutWithEndMarker(const Bytes& file, double at) {
  Bytes cut(file.begin(), file.begin() + static_cast<std::ptrdiff_t>(file.size() * at));
  cut.insert(cut.end(), {0xFF, 0xD9});
  return cut;
}

// An arithmetic-coded scan has no least size: its decoder supplies zeros where the data
// ends, as the encoder leaves out the zero bytes a flat stretch ends with. A file cut
// short with an end marker after it is refused once rows made of those zeros differ
// from each other (a flat end decodes to the same row again and again); a small file
// that claims a large picture is refused before its block is asked for. Pictures that
// end flat, whose data ends long before their last row, are read.
TEST(JpegHostile, ArithmeticDataThatRunsOutRefused) {
  EncodeOptions grey;
  grey.input = grey.stored = JCS_GRAYSCALE;
  grey.arithmetic = true;
  grey.quality = 75;
  EncodeOptions colour;
  colour.arithmetic = true;
  colour.full_chroma = false;  // 4:2:0
  colour.quality = 75;
  EncodeOptions cmyk;
  cmyk.input = cmyk.stored = JCS_CMYK;
  cmyk.arithmetic = true;
  cmyk.quality = 75;
  const Bytes busy_grey = Encode(BusyAbove(256, 256, 1, 256), 256, 256, grey);
  const Bytes busy_colour = Encode(BusyAbove(256, 256, 3, 256), 256, 256, colour);
  const struct {
    const char* name;
    Bytes file;
    const char* reason;  // empty: read
    int allocations;
  } cases[] = {
      {"grey cut at a third", CutWithEndMarker(busy_grey, 0.33), "premature end of data", 1},
      {"grey cut at nine tenths", CutWithEndMarker(busy_grey, 0.9), "premature end of data", 1},
      {"4:2:0 cut at three tenths", CutWithEndMarker(busy_colour, 0.3), "premature end of data", 1},
      {"16384 x 16384 claimed by a small file",
       WithSize(Encode(BusyAbove(16, 16, 1, 16), 16, 16, grey), 16384, 16384),
       "premature end of data", 0},
      {"the whole grey file", busy_grey, "", 1},
      {"the whole 4:2:0 file", busy_colour, "", 1},
      {"grey, flat below row 40", Encode(BusyAbove(256, 256, 1, 40), 256, 256, grey), "", 1},
      {"4:2:0, flat below row 40", Encode(BusyAbove(256, 256, 3, 40), 256, 256, colour), "", 1},
      {"CMYK, flat below row 40", Encode(BusyAbove(256, 256, 4, 40), 256, 256, cmyk), "", 1},
      {"flat 2048 x 2048", Encode(BusyAbove(2048, 2048, 1, 0), 2048, 2048, grey), "", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.file);
    if (c.reason[0] == '\0') {
      EXPECT_EQ(read.message, "");
    } else {
      EXPECT_NE(read.message.find(std::string("JPEG: ") + c.reason + "."), std::string::npos)
          << read.message;
    }
    EXPECT_EQ(read.allocations, c.allocations);
  }
}

}  // namespace
}  // namespace foot::formats
