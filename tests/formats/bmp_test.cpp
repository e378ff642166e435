// BMP files: every depth, header and mask layout read to the right pixels, RLE streams
// with their escapes, the facts foot info shows, and hostile files refused with their
// reason (the large and the broken ones before the block is asked for).
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;

void Put(Bytes& b, std::size_t at, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(value >> (8 * i));
}

// A BMP file: the fields of its headers, masks from file offset 54 on, the palette and
// the pixel data as the file lays it out (rows padded, in the file's order).
struct Bmp {
  int32_t width = 1;
  int32_t height = 1;  // as the file holds it: negative for top-down rows
  uint16_t bits = 24;
  uint32_t header = 40;
  uint32_t compression = 0;
  uint32_t colours_used = 0;
  std::vector<uint32_t> masks = {};
  std::vector<std::array<uint8_t, 3>> palette = {};  // blue, green, red
  Bytes data = {};
  int64_t offset = -1;  // the pixel data offset; -1: right after the palette

  Bytes File() const {
    // Headers shorter than 40 bytes other than OS/2's still get the 40-byte fields.
    Bytes f(14 + (header == 12 ? header : std::max<uint32_t>(header, 40)), 0);
    f[0] = 'B';
    f[1] = 'M';
    Put(f, 14, header, 4);
    if (header == 12) {
      Put(f, 18, static_cast<uint32_t>(width), 2);
      Put(f, 20, static_cast<uint32_t>(height), 2);
      Put(f, 22, 1, 2);
      Put(f, 24, bits, 2);
    } else {
      Put(f, 18, static_cast<uint32_t>(width), 4);
      Put(f, 22, static_cast<uint32_t>(height), 4);
      Put(f, 26, 1, 2);
      Put(f, 28, bits, 2);
      Put(f, 30, compression, 4);
      Put(f, 34, static_cast<uint32_t>(data.size()), 4);
      Put(f, 46, colours_used, 4);
    }
    if (!masks.empty() && f.size() < 54 + 4 * masks.size()) f.resize(54 + 4 * masks.size(), 0);
    for (std::size_t i = 0; i < masks.size(); ++i)
      Put(f, 54 + 4 * i, masks[i], 4);
    for (const auto& entry : palette) {
      f.insert(f.end(), entry.begin(), entry.end());
      if (header != 12) f.push_back(0x77);  // the reserved byte is not alpha
    }
    Put(f, 10, offset >= 0 ? static_cast<uint32_t>(offset) : static_cast<uint32_t>(f.size()), 4);
    f.insert(f.end(), data.begin(), data.end());
    Put(f, 2, static_cast<uint32_t>(f.size()), 4);
    return f;
  }
};

const std::vector<std::array<uint8_t, 3>> Palette4 = {
    {{10, 20, 30}}, {{40, 50, 60}}, {{70, 80, 90}}, {{100, 110, 120}}};

// Palette entry i of Palette4 as the block holds it.
Bytes Entry(std::size_t i) {
  return {Palette4[i][0], Palette4[i][1], Palette4[i][2], 255};
}

Bytes Entries(std::initializer_list<std::size_t> indices) {
  Bytes out;
  for (const std::size_t i : indices) {
    const Bytes e = Entry(i);
    out.insert(out.end(), e.begin(), e.end());
  }
  return out;
}

struct Decoded {
  DecodedImage image;
  Bytes pixels;
  int allocations = 0;
};

class BmpTest : public ::testing::Test {
 protected:
  // Decodes the bytes as a file through DecodeImage.
  Decoded Decode(const Bytes& file, uint64_t max_pixels = DefaultMaxPixels) {
    const std::string name = dir_.File("picture.bmp");
    test::WriteFile(name, file);
    Decoded out;
    ReadOptions options;
    options.max_pixels = max_pixels;
    out.image = DecodeImage(
        name,
        [&](int32_t width, int32_t height) {
          ++out.allocations;
          // Garbage that a pixel the decoder leaves out would show.
          out.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                            0xA5);
          return out.pixels.data();
        },
        options);
    return out;
  }

  // The reason a file is refused for (empty when it is read), and whether the block was
  // asked for first.
  std::string Refusal(const Bytes& file, bool* allocated = nullptr,
                      uint64_t max_pixels = DefaultMaxPixels) {
    const std::string name = dir_.File("picture.bmp");
    test::WriteFile(name, file);
    bool asked = false;
    Bytes block;
    std::string reason;
    ReadOptions options;
    options.max_pixels = max_pixels;
    try {
      DecodeImage(
          name,
          [&](int32_t width, int32_t height) {
            asked = true;
            block.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
            return block.data();
          },
          options);
    } catch (const Exception& e) {
      reason = e.Message;
    }
    if (allocated != nullptr) *allocated = asked;
    return reason;
  }

  test::TempDir dir_;
};

TEST_F(BmpTest, ReadsEachDepthHeaderAndMaskLayout) {
  const std::vector<std::array<uint8_t, 3>> two = {Palette4[0], Palette4[3]};
  const std::vector<std::array<uint8_t, 3>> three = {Palette4[0], Palette4[1], Palette4[2]};
  const std::vector<uint32_t> standard = {0xFF0000, 0xFF00, 0xFF};
  const std::vector<uint32_t> v5_opaque = {0xFF0000, 0xFF00, 0xFF, 0};
  const std::vector<uint32_t> ten_bit = {0x3FF00000, 0xFFC00, 0x3FF, 0x80000000};
  const struct {
    const char* what;
    Bmp file;
    Bytes pixels;  // blue, green, red, alpha; top row first
  } cases[] = {
      // Rows bottom-up: the file's first row is the picture's last.
      {"1-bit",
       {3, 2, 1, 40, 0, 2, {}, two, {0xA0, 0, 0, 0, 0x60, 0, 0, 0}},
       Entries({0, 3, 3, 3, 0, 3})},
      {"4-bit top-down, 3 colours of 16",
       {3, -2, 4, 40, 0, 3, {}, three, {0x12, 0, 0, 0, 0x21, 0x10, 0, 0}},
       Entries({1, 2, 0, 2, 1, 1})},
      {"8-bit, OS/2 1.x header and 3-byte entries",
       {2, 1, 8, 12, 0, 0, {}, Palette4, {3, 1, 0, 0}},
       Entries({3, 1})},
      {"palette left out of the pixel offset",
       {2, 1, 8, 40, 0, 4, {}, Palette4, {2, 3, 0, 0}, 54},
       Entries({2, 3})},
      // 5 and 6-bit fields scale as v * 255 / 31 and v * 255 / 63; 30 is 246, not 247.
      {"16-bit without masks is 5-5-5",
       {2, 1, 16, 40, 0, 0, {}, {}, {0x3F, 0x78, 0x00, 0x80}},
       {255, 8, 246, 255, 0, 0, 0, 255}},
      {"16-bit 5-6-5",
       {1, 1, 16, 40, 3, 0, {0xF800, 0x07E0, 0x001F}, {}, {0x21, 0x08, 0, 0}},
       {8, 4, 8, 255}},
      {"16-bit 4-4-4-4",
       {1, 1, 16, 40, 6, 0, {0xF00, 0xF0, 0xF, 0xF000}, {}, {0x21, 0x03, 0, 0}},
       {17, 34, 51, 0}},
      {"24-bit, last padding missing",
       {1, 2, 24, 40, 0, 0, {}, {}, {1, 2, 3, 0, 4, 5, 6}},
       {4, 5, 6, 255, 1, 2, 3, 255}},
      // The fourth byte is alpha without bit fields and with the three standard masks
      // alone; the colour under alpha 0 is kept.
      {"32-bit without bit fields", {1, 1, 32, 40, 0, 0, {}, {}, {1, 2, 3, 0}}, {1, 2, 3, 0}},
      {"32-bit standard masks", {1, 1, 32, 40, 3, 0, standard, {}, {1, 2, 3, 4}}, {1, 2, 3, 4}},
      {"32-bit V5, alpha mask 0",
       {1, 1, 32, 124, 3, 0, v5_opaque, {}, {1, 2, 3, 4}},
       {1, 2, 3, 255}},
      {"32-bit V4 in RGBA order",
       {1, 1, 32, 108, 3, 0, {0xFF, 0xFF00, 0xFF0000, 0xFF000000}, {}, {1, 2, 3, 4}},
       {3, 2, 1, 4}},
      {"32-bit 56-byte header, 10-10-10 and 1-bit alpha",
       {2, 1, 32, 56, 3, 0, ten_bit, {}, {0xFF, 3, 0, 0x80, 5, 0xFC, 0xF, 0x20}},
       {255, 0, 0, 255, 1, 255, 127, 0}},
      {"32-bit masks all 0", {1, 1, 32, 124, 3, 0, {0, 0, 0, 0}, {}, {1, 2, 3, 4}}, {1, 2, 3, 4}},
      {"no pixels", {0, 3, 24, 40, 0, 0, {}, {}, {}}, {}},
  };
  for (const auto& c : cases) {
    const Decoded d = Decode(c.file.File());
    EXPECT_EQ(d.image.format, ImageFormat::Bmp) << c.what;
    EXPECT_EQ(d.image.width, c.file.width) << c.what;
    EXPECT_EQ(d.image.height, std::abs(c.file.height)) << c.what;
    EXPECT_EQ(d.allocations, 1) << c.what;
    EXPECT_EQ(d.pixels, c.pixels) << c.what;
  }
}

// Pictures of Palette4 (4 x 3 unless given); the pixels a stream skips take entry 0.
TEST_F(BmpTest, DecodesRleEscapesAndRuns) {
  const struct {
    const char* what;
    uint16_t bits;
    Bytes stream;
    std::initializer_list<std::size_t> top_first;
    int32_t width = 4;
    int32_t height = 3;
  } cases[] = {
      {"RLE8 runs, one too long for its row",
       8,
       {4, 1, 0, 0, 2, 2, 2, 3, 0, 0, 9, 1, 0, 1},
       {1, 1, 1, 1, 2, 2, 3, 3, 1, 1, 1, 1}},
      {"RLE8 odd absolute run and its pad byte",
       8,
       {0, 3, 3, 2, 1, 0xEE, 1, 3, 0, 0, 0, 1},
       {0, 0, 0, 0, 0, 0, 0, 0, 3, 2, 1, 3}},
      {"RLE8 end of line, delta, early end of bitmap",
       8,
       {1, 2, 0, 0, 0, 2, 1, 0, 1, 3, 0, 1},
       {0, 0, 0, 0, 0, 3, 0, 0, 2, 0, 0, 0}},
      {"RLE8 rest after the last row ignored",
       8,
       {4, 1, 0, 0, 4, 2, 0, 0, 4, 3, 0xFF, 0xFF},
       {3, 3, 3, 3, 2, 2, 2, 2, 1, 1, 1, 1}},
      {"RLE4 runs alternate nibbles",
       4,
       {4, 0x12, 0, 0, 3, 0x30, 0, 0, 0, 1},
       {0, 0, 0, 0, 3, 0, 3, 0, 1, 2, 1, 2}},
      {"RLE4 absolute runs of 3 and 4",
       4,
       {0, 3, 0x31, 0x20, 0, 0, 0, 4, 0x01, 0x23, 0, 1},
       {0, 0, 0, 0, 0, 1, 2, 3, 3, 1, 2, 0}},
      {"RLE4 absolute run of 5 and its pad byte",
       4,
       {0, 5, 0x12, 0x30, 0x10, 0xEE, 1, 0x20},
       {1, 2, 3, 0, 1, 2},
       6,
       1},
  };
  for (const auto& c : cases) {
    const Bmp file{c.width, c.height, c.bits, 40, c.bits == 8 ? 1u : 2u, 4, {}, Palette4, c.stream};
    EXPECT_EQ(Decode(file.File()).pixels, Entries(c.top_first)) << c.what;
  }
}

TEST_F(BmpTest, RecordsFacts) {
  auto facts = [&](const Bmp& file) {
    std::string text;
    for (const ImageFact& f : Decode(file.File()).image.facts)
      text += f.name + "=" + f.value + " ";
    return text;
  };
  EXPECT_EQ(facts({2, 1, 8, 40, 1, 3, {}, {Palette4[0], Palette4[1], Palette4[2]}, {2, 1, 0, 1}}),
            "header_size=40 bit_depth=8 compression=RLE8 rows=bottom-up palette_colours=3 ");
  EXPECT_EQ(facts({1, -1, 16, 124, 3, 0, {0xF800, 0x07E0, 0x001F, 0}, {}, {0, 0, 0, 0}}),
            "header_size=124 bit_depth=16 compression=bit fields rows=top-down ");
  EXPECT_EQ(facts({1, 1, 32, 12, 0, 0, {}, {}, {0, 0, 0, 0}}),
            "header_size=12 bit_depth=32 compression=none rows=bottom-up ");
}

TEST_F(BmpTest, RefusesHostileFilesWithTheirReason) {
  const Bmp big_rle{16384, 16384, 8, 40, 1, 4, {}, Palette4, {255, 1, 255, 1}};
  const Bmp rows_short{16384, 16384, 24, 40, 0, 0, {}, {}, Bytes(3000, 7)};
  const Bytes headers_only = Bmp{}.File();
  const struct {
    const char* what;
    Bytes file;
    const char* reason;
    bool after_block;  // the fault shows only in the pixels, once the block is there
  } cases[] = {
      {"65535 x 65535 claimed", Bmp{65535, 65535, 24, 40, 0, 0, {}, {}, {}}.File(),
       "65535 x 65535 is more than the limit", false},
      {"rows past the end of the file", rows_short.File(), "premature end of data", false},
      {"RLE stream that ends early", big_rle.File(), "premature end of data", false},
      {"RLE absolute run past its row",
       Bmp{4, 1, 8, 40, 1, 4, {}, Palette4, {0, 5, 1, 1, 1, 1, 1, 0}}.File(),
       "RLE run past the end of a row", false},
      {"RLE delta out of the picture", Bmp{4, 2, 8, 40, 1, 4, {}, Palette4, {0, 2, 1, 2}}.File(),
       "RLE delta past the end of the picture", false},
      {"RLE index past the palette", Bmp{4, 1, 8, 40, 1, 4, {}, Palette4, {4, 9}}.File(),
       "palette index 9 outside a palette of 4 colours", false},
      {"RLE rows top-down", Bmp{4, -1, 8, 40, 1, 4, {}, Palette4, {4, 1}}.File(),
       "RLE rows stored top-down", false},
      {"RLE4 on 8-bit pixels", Bmp{4, 1, 8, 40, 2, 4, {}, Palette4, {4, 1}}.File(),
       "RLE4 compression of 8-bit pixels", false},
      {"index past the palette", Bmp{2, 1, 4, 40, 0, 3, {}, Palette4, {0x13, 0, 0, 0}}.File(),
       "palette index 3 outside a palette of 3 colours", true},
      {"embedded JPEG", Bmp{1, 1, 0, 124, 4, 0, {}, {}, {0xFF, 0xD8}}.File(),
       "holds a JPEG (compression 4), which is not read inside a BMP", false},
      {"embedded PNG", Bmp{1, 1, 0, 40, 5, 0, {}, {}, {0x89, 'P'}}.File(),
       "holds a PNG (compression 5), which is not read inside a BMP", false},
      {"unknown compression", Bmp{1, 1, 24, 40, 9, 0, {}, {}, {0, 0, 0, 0}}.File(),
       "unknown compression 9", false},
      {"unknown header", Bmp{1, 1, 24, 20, 0, 0, {}, {}, {0, 0, 0, 0}}.File(),
       "an information header of 20 bytes", false},
      {"2 bits a pixel", Bmp{1, 1, 2, 40, 0, 4, {}, Palette4, {0, 0, 0, 0}}.File(),
       "2 bits a pixel, which BMP does not define", false},
      {"mask with a hole", Bmp{1, 1, 16, 40, 3, 0, {0xF00F, 0x07E0, 0x1F}, {}, {0, 0, 0, 0}}.File(),
       "red mask 0x0000F00F is not one run of bits", false},
      {"mask wider than the pixel",
       Bmp{1, 1, 16, 40, 3, 0, {0xF800, 0x7E0, 0x1F0000}, {}, {0, 0, 0, 0}}.File(),
       "blue mask 0x001F0000 lies outside the 16 bits of a pixel", false},
      {"bit fields on a palette", Bmp{1, 1, 8, 40, 3, 0, {1, 2, 4}, {}, {0, 0, 0, 0}}.File(),
       "bit fields for 8-bit pixels", false},
      {"pixel offset inside the headers", Bmp{1, 1, 24, 40, 0, 0, {}, {}, {0, 0, 0, 0}, 20}.File(),
       "pixel data offset 20 inside the headers", false},
      {"pixel offset past the end", Bmp{1, 1, 24, 40, 0, 0, {}, {}, {0, 0, 0, 0}, 999}.File(),
       "pixel data offset 999 past the end of the file (58 bytes)", false},
      {"headers cut short", Bytes(headers_only.begin(), headers_only.begin() + 30),
       "premature end of data", false},
      {"negative width", Bmp{-1, 1, 24, 40, 0, 0, {}, {}, {0, 0, 0, 0}}.File(), "negative size",
       false},
  };
  for (const auto& c : cases) {
    bool allocated = true;
    const std::string reason = Refusal(c.file, &allocated);
    EXPECT_NE(reason.find(std::string("BMP: ") + c.reason), std::string::npos)
        << c.what << ": " << reason;
    EXPECT_EQ(allocated, c.after_block) << c.what;
  }
}

// A few bytes can claim a picture within the pixel limit whose pixels are mostly
// skipped: it is read, and a limit below its size refuses it before the block.
TEST_F(BmpTest, SmallRleFileOfALargePicture) {
  const Bytes file = Bmp{2048, 2048, 8, 40, 1, 4, {}, Palette4, {2, 3, 0, 1}}.File();
  const Decoded d = Decode(file);
  ASSERT_EQ(d.pixels.size(), 2048u * 2048 * 4);
  const std::size_t bottom_row = 2047u * 2048 * 4;
  EXPECT_EQ(Bytes(d.pixels.begin() + bottom_row, d.pixels.begin() + bottom_row + 12),
            Entries({3, 3, 0}));
  EXPECT_EQ(Bytes(d.pixels.begin(), d.pixels.begin() + 4), Entry(0));
  bool allocated = true;
  EXPECT_NE(Refusal(file, &allocated, 2048u * 2047).find("more than the limit"), std::string::npos);
  EXPECT_FALSE(allocated);
}

// The ImageMagick files of tests/data (3 x 2, described in its README) through ReadImage.
TEST(BmpFiles, ReadsImageMagickFiles) {
  const Bytes colours = {30,  20,  10,  60,  50,  40,  90,  80,  70,
                         120, 110, 100, 150, 140, 130, 180, 170, 160};
  for (const char* name :
       {"imagemagick_v3_24.bmp", "imagemagick_v5_24.bmp", "imagemagick_v5_32_bitfields.bmp"}) {
    const std::unique_ptr<TFoot> image = ReadImage(std::string(FOOT_TEST_DATA_DIR) + "/" + name);
    ASSERT_EQ(image->Data->Width, 3) << name;
    ASSERT_EQ(image->Data->Height, 2) << name;
    const uint8_t alpha = std::string(name).find("32") != std::string::npos ? 128 : 255;
    for (std::size_t i = 0; i < 6; ++i) {
      const uint8_t* p = image->Data->Bits + 4 * i;
      EXPECT_EQ(Bytes(p, p + 4),
                Bytes({colours[3 * i], colours[3 * i + 1], colours[3 * i + 2], alpha}))
          << name << " pixel " << i;
    }
  }
}

}  // namespace
}  // namespace foot::formats
