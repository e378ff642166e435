// GIF files: the first image as Pillow shows it (on the logical screen, grown to hold the
// image; index 0 or the transparent index around it; the image's colour map or the global
// one; grey past the end of the map; interlaced rows in place), with its facts; screens
// and images that claim too many pixels refused before the block is asked for; cut and
// damaged files refused with the reason.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "foot/formats.h"
#include "foot/support/exception.h"
#include "formats_test_support.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;

struct Rgb {
  uint8_t r, g, b;
};

struct Frame {
  uint16_t left = 0, top = 0, width = 0, height = 0;
  Bytes indices;         // row by row, top row first
  std::vector<Rgb> map;  // the image's own colour map; none when empty
  int transparent = -1;  // named by a graphic control extension before the image
  bool interlaced = false;
};

// An image of the file; a transparent index of -1 is none.
Frame Image(uint16_t left, uint16_t top, uint16_t width, uint16_t height, Bytes indices = {},
            std::vector<Rgb> map = {}, int transparent = -1, bool interlaced = false) {
  Frame frame;
  frame.left = left;
  frame.top = top;
  frame.width = width;
  frame.height = height;
  frame.indices = std::move(indices);
  frame.map = std::move(map);
  frame.transparent = transparent;
  frame.interlaced = interlaced;
  return frame;
}

void Put16(Bytes& out, unsigned value) {
  out.push_back(static_cast<uint8_t>(value));
  out.push_back(static_cast<uint8_t>(value >> 8));
}

// A colour map's size field and its entries, padded with black to a power of two.
uint8_t PutMap(Bytes& out, const std::vector<Rgb>& map) {
  int bits = 1;
  while ((1u << bits) < map.size())
    ++bits;
  for (std::size_t i = 0; i < (1u << bits); ++i) {
    const Rgb c = i < map.size() ? map[i] : Rgb{0, 0, 0};
    out.insert(out.end(), {c.r, c.g, c.b});
  }
  return static_cast<uint8_t>(0x80 | (bits - 1));
}

// LZW data of 8-bit codes holding every index as a literal, cleared before the code size
// would grow, in sub-blocks of at most 255 bytes.
Bytes Lzw(const Bytes& indices) {
  constexpr unsigned Clear = 256, End = 257, Size = 9;
  std::vector<unsigned> codes = {Clear};
  unsigned next = End + 1;
  bool first = true;
  for (const uint8_t index : indices) {
    codes.push_back(index);
    if (!first) ++next;
    first = false;
    if (next >= (1u << Size) - 2) {
      codes.push_back(Clear);
      next = End + 1;
      first = true;
    }
  }
  codes.push_back(End);
  Bytes packed;
  uint32_t bits = 0;
  unsigned count = 0;
  for (const unsigned code : codes) {
    bits |= code << count;
    for (count += Size; count >= 8; count -= 8, bits >>= 8)
      packed.push_back(static_cast<uint8_t>(bits));
  }
  if (count > 0) packed.push_back(static_cast<uint8_t>(bits));
  Bytes out = {8};
  for (std::size_t at = 0; at < packed.size(); at += 255) {
    const std::size_t n = std::min<std::size_t>(255, packed.size() - at);
    out.push_back(static_cast<uint8_t>(n));
    out.insert(out.end(), packed.begin() + at, packed.begin() + at + n);
  }
  out.push_back(0);
  return out;
}

// The rows of an interlaced image in the order the file holds them.
Bytes Interlace(const Frame& frame) {
  Bytes out;
  const int starts[] = {0, 4, 2, 1}, steps[] = {8, 8, 4, 2};
  for (int pass = 0; pass < 4; ++pass) {
    for (int y = starts[pass]; y < frame.height; y += steps[pass]) {
      const auto row = frame.indices.begin() + y * frame.width;
      out.insert(out.end(), row, row + frame.width);
    }
  }
  return out;
}

Bytes Gif(uint16_t width, uint16_t height, const std::vector<Rgb>& global_map,
          const std::vector<Frame>& frames, bool trailer = true) {
  Bytes out = {'G', 'I', 'F', '8', '9', 'a'};
  Put16(out, width);
  Put16(out, height);
  out.insert(out.end(), {0, 0, 0});
  if (!global_map.empty()) out[10] = PutMap(out, global_map);
  for (const Frame& frame : frames) {
    if (frame.transparent >= 0) {
      out.insert(out.end(), {0x21, 0xF9, 4, 1, 0, 0, static_cast<uint8_t>(frame.transparent), 0});
    }
    out.push_back(',');
    for (const unsigned value : {frame.left, frame.top, frame.width, frame.height})
      Put16(out, value);
    const std::size_t flags = out.size();
    out.push_back(frame.interlaced ? 0x40 : 0);
    if (!frame.map.empty()) {
      const uint8_t map_flags = PutMap(out, frame.map);
      out[flags] |= map_flags;
    }
    const Bytes lzw = Lzw(frame.interlaced ? Interlace(frame) : frame.indices);
    out.insert(out.end(), lzw.begin(), lzw.end());
  }
  if (trailer) out.push_back(';');
  return out;
}

using test::FactOf;
using test::ReadOutcome;

ReadOutcome Read(const Bytes& file, uint64_t max_pixels = DefaultMaxPixels) {
  return test::DecodeBytes(file, "picture.gif", max_pixels);
}

const std::vector<Rgb> Map = {{10, 20, 30}, {40, 50, 60}, {70, 80, 90}, {100, 110, 120}};
const std::vector<Rgb> LocalMap = {{200, 0, 1}, {0, 200, 2}};

// A pixel as red, green, blue, alpha.
struct Rgba {
  uint8_t r, g, b, a;
  bool operator==(const Rgba&) const = default;
};

Rgba Opaque(const Rgb& c) {
  return {c.r, c.g, c.b, 255};
}
Rgba Clear(const Rgb& c) {
  return {c.r, c.g, c.b, 0};
}
Rgba Grey(uint8_t level, uint8_t alpha = 255) {
  return {level, level, level, alpha};
}

struct PictureCase {
  const char* name;
  Bytes file;
  int32_t width, height;
  std::vector<Rgba> expected;  // row by row
};

std::vector<PictureCase> PictureCases() {
  const Rgba o0 = Opaque(Map[0]), o1 = Opaque(Map[1]), o2 = Opaque(Map[2]), o3 = Opaque(Map[3]);
  Frame inner = Image(1, 1, 2, 1, {1, 2});
  Frame transparent = inner;
  transparent.indices = {1, 3};
  transparent.transparent = 3;
  Frame local = Image(0, 0, 3, 1, {1, 0, 1}, LocalMap);
  Frame past_map = Image(0, 0, 4, 1, {0, 3, 4, 200}, {{1, 2, 3}, {4, 5, 6}});
  Frame beyond = Image(1, 1, 3, 1, {1, 2, 3});
  // 3 x 10, every row of its own index: the passes put rows 0 and 8, 4, 2 and 6, then the
  // odd rows; the rows must land where their index says.
  Frame interlaced = Image(0, 0, 3, 10, {}, {}, -1, true);
  std::vector<Rgb> ten;
  std::vector<Rgba> ten_rows;
  for (uint8_t y = 0; y < 10; ++y) {
    ten.push_back({static_cast<uint8_t>(y * 20), static_cast<uint8_t>(255 - y), 7});
    for (int x = 0; x < 3; ++x) {
      interlaced.indices.push_back(y);
      ten_rows.push_back(Opaque(ten.back()));
    }
  }
  return {
      {"inside the screen, index 0 around it",
       Gif(4, 3, Map, {inner}),
       4,
       3,
       {o0, o0, o0, o0, o0, o1, o2, o0, o0, o0, o0, o0}},
      {"transparent index around the image and in it",
       Gif(4, 2, Map, {transparent}),
       4,
       2,
       {Clear(Map[3]), Clear(Map[3]), Clear(Map[3]), Clear(Map[3]), Clear(Map[3]), o1,
        Clear(Map[3]), Clear(Map[3])}},
      {"the image's own map",
       Gif(3, 1, Map, {local}),
       3,
       1,
       {Opaque(LocalMap[1]), Opaque(LocalMap[0]), Opaque(LocalMap[1])}},
      {"indices past the map are grey",
       Gif(4, 1, {}, {past_map}),
       4,
       1,
       {Opaque({1, 2, 3}), Grey(3), Grey(4), Grey(200)}},
      {"no colour map at all: grey",
       Gif(3, 1, {}, {Image(0, 0, 3, 1, {0, 9, 255})}),
       3,
       1,
       {Grey(0), Grey(9), Grey(255)}},
      {"no colour map, transparent",
       Gif(3, 1, {}, {Image(1, 0, 1, 1, {5}, {}, 7)}),
       3,
       1,
       {Grey(7, 0), Grey(5), Grey(7, 0)}},
      {"an image past the screen grows it",
       Gif(2, 1, Map, {beyond}),
       4,
       2,
       {o0, o0, o0, o0, o0, o1, o2, o3}},
      {"interlaced rows in place", Gif(3, 10, ten, {interlaced}), 3, 10, ten_rows},
      {"only the first frame",
       Gif(2, 1, Map, {Image(0, 0, 2, 1, {1, 1}), Image(0, 0, 2, 1, {2, 2})}),
       2,
       1,
       {o1, o1}},
  };
}

TEST(GifDecode, FirstImageAsPillowShowsIt) {
  for (const PictureCase& c : PictureCases()) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.file);
    ASSERT_EQ(read.message, "");
    ASSERT_EQ(read.allocations, 1);
    EXPECT_EQ(read.decoded.format, ImageFormat::Gif);
    ASSERT_EQ(read.decoded.width, c.width);
    ASSERT_EQ(read.decoded.height, c.height);
    ASSERT_EQ(read.pixels.size(), c.expected.size() * 4);
    for (std::size_t i = 0; i < c.expected.size(); ++i) {
      const uint8_t* p = &read.pixels[i * 4];
      const Rgba got{p[2], p[1], p[0], p[3]};
      const Rgba& want = c.expected[i];
      EXPECT_TRUE(got == want) << "pixel " << i % c.width << ", " << i / c.width << ": "
                               << int{got.r} << " " << int{got.g} << " " << int{got.b} << " "
                               << int{got.a} << ", expected " << int{want.r} << " " << int{want.g}
                               << " " << int{want.b} << " " << int{want.a};
    }
  }
}

// A graphic control extension without the transparency flag after one with it leaves the
// earlier index, as in Pillow.
TEST(GifDecode, LaterControlWithoutTransparencyKeepsIndex) {
  Bytes file = Gif(2, 1, Map, {Image(0, 0, 2, 1, {1, 2}, {}, 2)});
  const std::size_t image = 13 + 12 + 8;
  ASSERT_EQ(file[image], ',');
  file.insert(file.begin() + image, {0x21, 0xF9, 4, 0, 0, 0, 1, 0});
  const ReadOutcome read = Read(file);
  ASSERT_EQ(read.message, "");
  EXPECT_EQ(read.pixels, (Bytes{60, 50, 40, 255, 90, 80, 70, 0}));
  EXPECT_EQ(FactOf(read.decoded, "transparent_index"), "2");
}

TEST(GifDecode, Facts) {
  Frame small = Image(0, 0, 1, 1, {0});
  Frame interlaced_local = Image(0, 0, 1, 1, {0}, LocalMap, 1, true);
  struct Case {
    const char* name;
    Bytes file;
    const char* map_size;
    const char* interlaced;
    std::optional<std::string> transparent;
    std::optional<std::string> animated;
    int32_t frames;
  };
  Bytes no_trailer = Gif(1, 1, Map, {small}, false);
  Bytes three_cut = Gif(1, 1, Map, {small, small, small}, false);
  const Case cases[] = {
      {"one frame", Gif(1, 1, Map, {small}), "4", "false", std::nullopt, "false", 1},
      {"two frames", Gif(1, 1, Map, {small, small}), "4", "false", std::nullopt, "true", 2},
      {"three frames, no trailer", three_cut, "4", "false", std::nullopt, "true", 3},
      {"local map, interlaced, transparent", Gif(1, 1, Map, {interlaced_local}), "2", "true", "1",
       "false", 1},
      {"no map", Gif(1, 1, {}, {small}), "0", "false", std::nullopt, "false", 1},
      // The file ends after the first image: whether more would follow is not known.
      {"no trailer", no_trailer, "4", "false", std::nullopt, std::nullopt, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.file);
    ASSERT_EQ(read.message, "");
    EXPECT_EQ(FactOf(read.decoded, "colour_map_size"), c.map_size);
    EXPECT_EQ(FactOf(read.decoded, "interlaced"), c.interlaced);
    EXPECT_EQ(FactOf(read.decoded, "transparent_index"), c.transparent);
    EXPECT_EQ(FactOf(read.decoded, "animated"), c.animated);
    EXPECT_EQ(read.decoded.frames, c.frames);
    EXPECT_EQ(read.decoded.has_alpha, c.transparent.has_value());
  }
}

// Screens and images that claim more than the limits, or an image of more pixels than
// the file's data can hold, are refused before the block is asked for.
TEST(GifHostile, LargeClaimsRefusedBeforeAllocation) {
  struct Case {
    const char* name;
    Bytes file;
    uint64_t max_pixels;
    const char* reason;
  };
  const char* const over = "is more than the limit";
  const Case cases[] = {
      {"screen of 65535 x 65535", Gif(65535, 65535, Map, {Image(0, 0, 1, 1, {0})}),
       DefaultMaxPixels, over},
      // Cut after the screen: refused for its size, not for its end.
      {"screen only", Bytes{'G', 'I', 'F', '8', '7', 'a', 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0},
       DefaultMaxPixels, over},
      {"image reaching 131070 x 131070", Gif(1, 1, Map, {Image(65535, 65535, 65535, 65535)}),
       DefaultMaxPixels, over},
      {"image past a screen within the limit", Gif(10, 10, Map, {Image(0, 0, 11, 10)}), 100, over},
      // 16000 x 10000 pixels from 4 bytes of LZW data: at most 4 * 8 * 4096.
      {"image larger than its data", Gif(16000, 10000, Map, {Image(0, 0, 16000, 10000)}),
       DefaultMaxPixels, "premature end of data"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.file, c.max_pixels);
    EXPECT_EQ(read.allocations, 0);
    EXPECT_NE(read.message.find("GIF: "), std::string::npos) << read.message;
    EXPECT_NE(read.message.find(c.reason), std::string::npos) << read.message;
  }
}

TEST(GifHostile, CutAndDamagedFilesRefused) {
  const Bytes whole = Gif(4, 3, Map, {Image(0, 0, 4, 3, Bytes(12, 2), {}, 1)});
  // Screen, colour map, control extension, image descriptor, the LZW code size, then the
  // data's first block.
  constexpr std::size_t Extension = 13 + 12, Descriptor = Extension + 8, CodeSize = Descriptor + 10;
  constexpr std::size_t Data = CodeSize + 1;
  ASSERT_EQ(whole[Descriptor], ',');
  ASSERT_EQ(whole[CodeSize], 8);
  auto cut = [&](std::size_t size) { return Bytes(whole.begin(), whole.begin() + size); };
  auto with = [&](std::size_t at, uint8_t value) {
    Bytes file = whole;
    file[at] = value;
    return file;
  };
  Bytes only_trailer = cut(Extension);
  only_trailer.push_back(';');
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
  } cases[] = {
      {"cut in the screen", cut(10), "premature end of data"},
      {"cut in the colour map", cut(20), "premature end of data"},
      {"cut in the control extension", cut(Extension + 5), "premature end of data"},
      {"cut in the image descriptor", cut(Descriptor + 6), "premature end of data"},
      {"cut in the image data", cut(Data + 8), "premature end of data"},
      {"cut before the data's last block end", cut(whole.size() - 2), "premature end of data"},
      {"no image", cut(Extension), "premature end of data"},
      {"only the trailer", only_trailer, "no image before the end of the file"},
      {"unknown record", with(Extension, 'x'), "unknown record type"},
      {"short control extension", with(Extension + 2, 3), "graphic control extension too short"},
      {"LZW code size of 12", with(CodeSize, 12), "corrupt image data"},
      {"empty data block", with(Data, 0), "corrupt image data"},
      {"end code after 11 of 12 pixels", Gif(4, 3, Map, {Image(0, 0, 4, 3, Bytes(11, 2))}),
       "image data ends before the image is complete"},
      {"image of no pixels", Gif(2, 2, Map, {Image(0, 0, 0, 0)}), "the first image has no pixels"},
  };
  EXPECT_EQ(Read(whole).message, "");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const ReadOutcome read = Read(c.file);
    EXPECT_NE(read.message.find(std::string("GIF: ") + c.reason + "."), std::string::npos)
        << read.message;
    EXPECT_EQ(read.decoded.width, 0);
  }
}

}  // namespace
}  // namespace foot::formats
