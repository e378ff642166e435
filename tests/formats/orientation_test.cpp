// The EXIF orientation: read from the TIFF data of any file that carries it, applied by
// default with the caller's block asked for once at the picture's final size, and kept as
// stored (still reported) when ReadOptions::auto_orient is false.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "foot/formats/exif_orientation_p.h"
#include "formats/formats_test_support.h"
#include "formats/png_builder.h"

namespace foot::test {
namespace {

// TIFF data with IFD0 holding one entry: Tag of Type with Count values (the value field
// holds Value in its first bytes, in the data's byte order).
Bytes Tiff(bool big_endian, uint16_t tag, uint16_t type, uint32_t count, uint32_t value) {
  Bytes out;
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) {
      const int shift = big_endian ? 8 * (bytes - 1 - i) : 8 * i;
      out.push_back(static_cast<uint8_t>(v >> shift));
    }
  };
  out = big_endian ? Bytes{'M', 'M'} : Bytes{'I', 'I'};
  put(42, 2);
  put(8, 4);  // IFD0 right after the header
  put(1, 2);  // one entry
  put(tag, 2);
  put(type, 2);
  put(count, 4);
  if (type == 3) {
    put(value, 2);
    put(0, 2);
  } else {
    put(value, 4);
  }
  put(0, 4);  // no next IFD
  return out;
}

constexpr uint16_t OrientationTag = 0x0112;
constexpr uint16_t Short = 3, Long = 4, Ascii = 2;

Bytes WithHeader(const Bytes& tiff) {
  const std::string header("Exif\0\0", 6);
  Bytes out(header.begin(), header.end());
  out.resize(header.size() + tiff.size());
  std::copy(tiff.begin(), tiff.end(), out.begin() + 6);
  return out;
}

TEST(ExifOrientation, TheTagOfIfd0OrAsStored) {
  const Bytes six = Tiff(false, OrientationTag, Short, 1, 6);
  const struct {
    const char* name;
    Bytes exif;
    int32_t orientation;
  } cases[] = {
      {"little-endian", six, 6},
      {"big-endian", Tiff(true, OrientationTag, Short, 1, 8), 8},
      {"APP1 header", WithHeader(Tiff(true, OrientationTag, Short, 1, 3)), 3},
      {"long", Tiff(false, OrientationTag, Long, 1, 5), 5},
      {"none", Bytes{}, 1},
      {"other tag", Tiff(false, 0x0100, Short, 1, 6), 1},
      {"zero", Tiff(false, OrientationTag, Short, 1, 0), 1},
      {"nine", Tiff(true, OrientationTag, Short, 1, 9), 1},
      {"text", Tiff(false, OrientationTag, Ascii, 1, '6'), 1},
      {"two values", Tiff(false, OrientationTag, Short, 2, 6), 1},
      {"cut in its entry", Bytes(six.begin(), six.begin() + 16), 1},
      {"no byte order", Bytes{'X', 'X', 42, 0, 8, 0, 0, 0, 1, 0, 0x12, 1, 3, 0, 1, 0}, 1},
      {"IFD past the end", Bytes{'I', 'I', 42, 0, 0xFF, 0xFF, 0, 0}, 1},
      {"noise", Bytes(300, 0xA5), 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(formats::ExifOrientation(c.exif), c.orientation);
  }
  for (int32_t n = 1; n <= 8; ++n)
    EXPECT_EQ(formats::ExifOrientation(Tiff(n % 2 == 0, OrientationTag, Short, 1, n)), n);
}

// A 3 x 2 PNG whose pixels are 'a' to 'f' in every byte, with eXIf after IHDR.
Bytes PngWithExif(const Bytes& exif) {
  Bytes rgba;
  for (uint8_t p = 'a'; p <= 'f'; ++p)
    rgba.insert(rgba.end(), 4, p);
  std::vector<PngChunk> chunks = RgbaPngChunks(rgba, 3, 2);
  chunks.insert(chunks.begin() + 1, PngChunk{"eXIf", exif});
  return BuildPng(chunks);
}

// The first byte of each pixel, row by row.
std::string Letters(const Bytes& pixels) {
  std::string letters;
  for (std::size_t i = 0; i < pixels.size(); i += 4)
    letters += static_cast<char>(pixels[i]);
  return letters;
}

TEST(ExifOrientation, AppliedByDefaultAndReportedWhenNot) {
  const Bytes file = PngWithExif(Tiff(false, OrientationTag, Short, 1, 6));
  // abc / def turned a quarter clockwise: da / eb / fc.
  const ReadOutcome turned = DecodeBytes(file, "x.png");
  ASSERT_EQ(turned.message, "");
  EXPECT_EQ(turned.allocations, 1);
  EXPECT_EQ(turned.block_width, 2);
  EXPECT_EQ(turned.block_height, 3);
  EXPECT_EQ(turned.decoded.width, 2);
  EXPECT_EQ(turned.decoded.height, 3);
  EXPECT_EQ(turned.decoded.orientation, 6);
  EXPECT_EQ(Letters(turned.pixels), "daebfc");

  ReadOptions stored_options;
  stored_options.auto_orient = false;
  const ReadOutcome stored = DecodeBytes(file, "x.png", stored_options);
  ASSERT_EQ(stored.message, "");
  EXPECT_EQ(stored.allocations, 1);
  EXPECT_EQ(stored.block_width, 3);
  EXPECT_EQ(stored.block_height, 2);
  EXPECT_EQ(stored.decoded.width, 3);
  EXPECT_EQ(stored.decoded.height, 2);
  EXPECT_EQ(stored.decoded.orientation, 6);
  EXPECT_EQ(Letters(stored.pixels), "abcdef");

  // The pixel limit is checked as ever, before any block is asked for.
  const ReadOutcome limited = DecodeBytes(file, "x.png", 5);
  EXPECT_EQ(limited.allocations, 0);
  EXPECT_NE(limited.message.find("3 x 2 is more than the limit of 5 pixels"), std::string::npos)
      << limited.message;

  // A broken block is no orientation, and no refusal.
  const ReadOutcome broken = DecodeBytes(PngWithExif(Bytes(40, 0xA5)), "x.png");
  ASSERT_EQ(broken.message, "");
  EXPECT_EQ(broken.decoded.orientation, 1);
  EXPECT_EQ(Letters(broken.pixels), "abcdef");
}

}  // namespace
}  // namespace foot::test
