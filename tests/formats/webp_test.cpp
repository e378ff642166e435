// WebP files: every byte of every pixel kept through a lossless write and a read, lossy
// files close with their alpha kept, the first frame of an animation on its canvas, the
// writer's limits, and hostile files refused before their claimed size is allocated.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <random>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/support/exception.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using foot::test::TempDir;
using Bytes = std::vector<uint8_t>;

// What DecodeImage gave for a file: its description and its pixels.
struct ReadResult {
  DecodedImage decoded;
  Bytes pixels;
};

// The block is filled with a byte before the decoder gets it, so that a pixel it leaves
// out shows.
ReadResult ReadBack(const std::string& file) {
  ReadResult result;
  // The callback gets the size the decoder settled on and returns a block of width × height × 4
  // bytes in result.pixels. The cast to size_t comes before the multiply, so the product is taken
  // in the wider type.
  result.decoded = DecodeImage(file, [&](int32_t w, int32_t h) {
    result.pixels.assign(static_cast<std::size_t>(w) * h * 4, 0xA5);
    return result.pixels.data();
  });
  // Every file read through this helper must be recognised as WebP, whichever test calls it.
  EXPECT_EQ(result.decoded.format, ImageFormat::WebP);
  return result;
}

// The facts as one line: "compression=lossless alpha=true animated=false".
std::string FactsOf(const DecodedImage& decoded) {
  std::string line;
  // Facts are joined in the order the decoder lists them, with single spaces between them; an
  // image with no facts gives an empty string, which no expected line here matches.
  for (const ImageFact& fact : decoded.facts)
    line += (line.empty() ? "" : " ") + fact.name + "=" + fact.value;
  return line;
}

void Write(const std::string& file, const Bytes& pixels, int32_t w, int32_t h,
           const WriteOptions& options = {}) {
  // Options left at their defaults write a lossless file, as the tests expecting
  // "compression=lossless" from WriteOptions{} rely on.
  WriteImage(*foot::test::MakeImage(w, h, pixels), file, options);
}

WriteOptions Lossy(int quality) {
  WriteOptions options;
  options.webp_lossless = false;
  options.webp_quality = quality;
  return options;
}

Bytes RandomPixels(int32_t w, int32_t h, uint32_t seed) {
  // The fixed seed makes each call with the same arguments give the same bytes, so a failing pixel
  // index names the same pixel on every run.
  std::mt19937 random(seed);
  Bytes pixels(static_cast<std::size_t>(w) * h * 4);
  // Each byte takes the low eight bits of one mt19937 output.
  for (uint8_t& byte : pixels)
    byte = static_cast<uint8_t>(random());
  // Every fifth pixel transparent over a colour of its own.
  for (std::size_t p = 0; p < pixels.size() / 4; p += 5)
    pixels[p * 4 + 3] = 0;
  return pixels;
}

// Smooth colour with alpha in bands from 0 to 255, which a lossy coder keeps close.
Bytes SmoothPixels(int32_t w, int32_t h) {
  Bytes pixels(static_cast<std::size_t>(w) * h * 4);
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Pixels are four bytes in blue, green, red, alpha order, row after row with no padding.
      uint8_t* p = &pixels[(static_cast<std::size_t>(y) * w + x) * 4];
      // At x = 100, y = 20 this gives blue 150, green 60, red 128 + 40 = 168 and alpha min(255, 6
      // × 51) = 255. Alpha steps by 51 every 16 columns, so a 64-wide picture reaches only 153
      // while the 160-wide one holds every band up to 255.
      p[0] = static_cast<uint8_t>(x * 3 / 2);
      p[1] = static_cast<uint8_t>(y * 3);
      p[2] = static_cast<uint8_t>(128 + (x - y) / 2);
      p[3] = static_cast<uint8_t>(std::min(255, x / 16 * 51));
    }
  }
  return pixels;
}

// The largest difference of blue, green or red, under alpha 0 too.
int MaxColourError(const Bytes& a, const Bytes& b) {
  int worst = 0;
  // b is read at a's indices, so both must be the same size, which the tests assert first. The
  // bytes promote to int, so the difference may be negative before abs.
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (i % 4 != 3) worst = std::max(worst, std::abs(a[i] - b[i]));
  }
  return worst;
}

// WebP files chunk by chunk, for the animations and hostile files no writer makes.
Bytes Le(uint32_t value, int bytes) {
  Bytes out;
  // Writes the low `bytes` bytes of value, least significant first, and drops any higher bits:
  // Le(0x1234, 2) gives 0x34, 0x12.
  for (int i = 0; i < bytes; ++i)
    out.push_back(static_cast<uint8_t>(value >> (8 * i)));
  return out;
}

Bytes Join(std::initializer_list<Bytes> parts) {
  Bytes out;
  for (const Bytes& part : parts)
    out.insert(out.end(), part.begin(), part.end());
  return out;
}

Bytes Chunk(const char (&tag)[5], const Bytes& data) {
  // The size field counts only the data, not the eight-byte header or the pad byte added below for
  // odd sizes, so each chunk keeps an even length.
  Bytes out = Join({Bytes(tag, tag + 4), Le(static_cast<uint32_t>(data.size()), 4), data});
  if (data.size() % 2 != 0) out.push_back(0);
  return out;
}

Bytes Riff(std::initializer_list<Bytes> chunks) {
  // The RIFF size counts the "WEBP" tag and every chunk, but not the eight bytes of "RIFF" and the
  // size field itself.
  const Bytes body = Join({Bytes{'W', 'E', 'B', 'P'}, Join(chunks)});
  return Join({Bytes{'R', 'I', 'F', 'F'}, Le(static_cast<uint32_t>(body.size()), 4), body});
}

constexpr uint8_t AlphaFlag = 0x10;
constexpr uint8_t AnimationFlag = 0x02;

Bytes Vp8x(uint8_t flags, uint32_t width, uint32_t height) {
  // After the flags byte come three zero bytes, then width and height less one in three bytes
  // each. A 17 × 9 canvas stores 16 and 8, and a width of 65536 stores 65535, the most three bytes
  // hold.
  return Chunk("VP8X", Join({Bytes{flags, 0, 0, 0}, Le(width - 1, 3), Le(height - 1, 3)}));
}

Bytes Anim() {
  return Chunk("ANIM", Bytes(6, 0));
}

Bytes Anmf(uint32_t x, uint32_t y, uint32_t width, uint32_t height, const Bytes& image) {
  // Offsets are stored halved, so an odd x or y loses one; a frame placed at (6, 4) is stored as 3
  // and 2 and read back at (6, 4). After the sizes less one come 100 in three bytes and a zero
  // byte, then the image chunk whole.
  return Chunk("ANMF", Join({Le(x / 2, 3), Le(y / 2, 3), Le(width - 1, 3), Le(height - 1, 3),
                             Le(100, 3), Bytes{0}, image}));
}

// The image chunk (VP8L, or VP8 for an opaque lossy picture) of the file our writer makes.
Bytes ImageChunkOf(const TempDir& dir, const Bytes& pixels, int32_t w, int32_t h,
                   const WriteOptions& options = {}) {
  Write(dir.File("frame.webp"), pixels, w, h, options);
  const Bytes file = foot::test::ReadFile(dir.File("frame.webp"));
  // Bytes 12 to 15 are the first chunk's tag, so its fourth letter tells "VP8L" or "VP8 " from
  // "VP8X"; a lossy picture with alpha would start with VP8X and fail here.
  EXPECT_TRUE(file.size() > 20 && (file[15] == 'L' || file[15] == ' ')) << "not a simple file";
  // From byte 12 on lies the one image chunk, with its header and any pad, ready to sit inside an
  // ANMF chunk.
  return Bytes(file.begin() + 12, file.end());
}

TEST(WebPCodec, LosslessRoundTripKeepsEveryByteOfEveryPixel) {
  TempDir dir;
  // The sizes cover a single pixel, a single column, a single row, a tiny odd size and a large odd
  // one.
  const struct { int32_t width, height; } sizes[] = {{1, 1}, {1, 9}, {9, 1}, {3, 2}, {301, 67}};
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const Bytes pixels = RandomPixels(size.width, size.height, 11);
    Write(dir.File("x.webp"), pixels, size.width, size.height);
    const ReadResult back = ReadBack(dir.File("x.webp"));
    EXPECT_EQ(back.decoded.width, size.width);
    EXPECT_EQ(back.decoded.height, size.height);
    ASSERT_EQ(back.pixels.size(), pixels.size());
    // Every byte is compared, the colour that RandomPixels leaves under alpha 0 in every fifth
    // pixel included.
    for (std::size_t i = 0; i < pixels.size(); ++i)
      ASSERT_EQ(back.pixels[i], pixels[i]) << "pixel " << i / 4 << " byte " << i % 4;
    // RandomPixels always makes pixel 0 transparent, so the file must record alpha.
    EXPECT_EQ(FactsOf(back.decoded), "compression=lossless alpha=true animated=false");
  }
}

TEST(WebPCodec, OpaquePicturesReadOpaqueWithoutAlpha) {
  TempDir dir;
  Bytes pixels = SmoothPixels(64, 40);
  // With every alpha at 255, the reader is expected to report no alpha, lossless or lossy.
  for (std::size_t p = 0; p < pixels.size(); p += 4)
    pixels[p + 3] = 255;
  const struct {
    WriteOptions options;
    const char* facts;
  } cases[] = {{WriteOptions{}, "compression=lossless alpha=false animated=false"},
               {Lossy(90), "compression=lossy alpha=false animated=false"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.facts);
    Write(dir.File("x.webp"), pixels, 64, 40, c.options);
    const ReadResult back = ReadBack(dir.File("x.webp"));
    ASSERT_EQ(back.pixels.size(), pixels.size());
    EXPECT_EQ(FactsOf(back.decoded), c.facts);
    for (std::size_t p = 3; p < back.pixels.size(); p += 4)
      ASSERT_EQ(back.pixels[p], 255) << "pixel " << p / 4;
    // Lossless must give the colour back exactly; lossy at quality 90 may differ by up to 12 in
    // any channel.
    EXPECT_LE(MaxColourError(back.pixels, pixels), c.options.webp_lossless ? 0 : 12);
  }
}

TEST(WebPCodec, LossyKeepsAlphaAndFollowsTheQuality) {
  TempDir dir;
  const Bytes pixels = SmoothPixels(160, 48);
  int errors[2] = {};
  std::uintmax_t sizes[2] = {};
  // The two ends are checked against each other below: the higher quality must give the smaller
  // colour error and the larger file.
  const int qualities[2] = {5, 95};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE("quality " + std::to_string(qualities[i]));
    const std::string file = dir.File("q" + std::to_string(qualities[i]) + ".webp");
    Write(file, pixels, 160, 48, Lossy(qualities[i]));
    const ReadResult back = ReadBack(file);
    ASSERT_EQ(back.pixels.size(), pixels.size());
    EXPECT_EQ(FactsOf(back.decoded), "compression=lossy alpha=true animated=false");
    // Alpha must come back byte for byte even at quality 5; only colour may drift.
    for (std::size_t p = 3; p < pixels.size(); p += 4)
      ASSERT_EQ(back.pixels[p], pixels[p]) << "alpha of pixel " << p / 4;
    errors[i] = MaxColourError(back.pixels, pixels);
    sizes[i] = std::filesystem::file_size(file);
  }
  EXPECT_LE(errors[1], 8);
  EXPECT_GT(errors[0], errors[1]);
  EXPECT_LT(sizes[0], sizes[1]);
}

TEST(WebPCodec, WritingRefusesWhatWebPCannotHold) {
  TempDir dir;
  const std::string file = dir.File("x.webp");
  // Each case breaks one rule: -1 and 101 lie just outside 0 to 100, and 16384 is one over the
  // largest side while the other side stays at 1.
  const struct {
    int32_t width, height;
    WriteOptions options;
    std::string reason;
  } cases[] = {
      {2, 2, Lossy(-1), "WebP quality -1 is not 0 to 100"},
      {2, 2, Lossy(101), "WebP quality 101 is not 0 to 100"},
      {16384, 1, WriteOptions{}, "a WebP file holds at most 16383 x 16383 pixels, not 16384 x 1"},
      {1, 16384, Lossy(50), "a WebP file holds at most 16383 x 16383 pixels, not 1 x 16384"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reason);
    // Every case gets a full block of its claimed size, so the refusal can only come from the size
    // or the quality.
    const Bytes pixels(static_cast<std::size_t>(c.width) * c.height * 4, 9);
    try {
      Write(file, pixels, c.width, c.height, c.options);
      ADD_FAILURE() << "written";
    } catch (const Exception& e) {
      // The message carries the file name in quotes, then the reason and a final full stop.
      EXPECT_EQ(e.Message, "Cannot write \"" + file + "\": " + c.reason + ".");
    }
    // A refused write must leave no file behind, not even an empty one.
    EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
  }
  // The largest side WebP holds is written.
  Write(file, Bytes(16383 * 4, 77), 16383, 1);
  // Reading the 16383-wide file back shows that the side just under the limit is written whole.
  EXPECT_EQ(ReadBack(file).decoded.width, 16383);
}

TEST(WebPCodec, AnimationGivesItsFirstFrameOnTheCanvas) {
  TempDir dir;
  const Bytes first = RandomPixels(5, 4, 3);
  // The first frame is a simple lossless chunk with transparent pixels, placed at (6, 4), so it
  // covers columns 6 to 10 and rows 4 to 7 of the 17 × 9 canvas.
  const Bytes first_chunk = ImageChunkOf(dir, first, 5, 4);
  Bytes opaque = SmoothPixels(17, 9);
  for (std::size_t p = 3; p < opaque.size(); p += 4)
    opaque[p] = 255;
  // The second frame covers the whole canvas; none of its pixels appear, since only the first
  // frame is read, but its compression decides between "lossless" and "mixed".
  const Bytes lossless_whole = ImageChunkOf(dir, opaque, 17, 9);
  const Bytes lossy_whole = ImageChunkOf(dir, opaque, 17, 9, Lossy(80));
  const struct {
    const char* name;
    uint8_t flags;
    Bytes second;
    const char* facts;
  } cases[] = {
      {"alpha", AnimationFlag | AlphaFlag, lossless_whole,
       "compression=lossless alpha=true animated=true"},
      // Without the alpha flag the file is opaque, the canvas black.
      {"no_alpha", AnimationFlag, lossless_whole, "compression=lossless alpha=false animated=true"},
      {"mixed", AnimationFlag | AlphaFlag, lossy_whole,
       "compression=mixed alpha=true animated=true"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".webp");
    foot::test::WriteFile(file, Riff({Vp8x(c.flags, 17, 9), Anim(), Anmf(6, 4, 5, 4, first_chunk),
                                      Anmf(0, 0, 17, 9, c.second)}));
    const ReadResult back = ReadBack(file);
    ASSERT_EQ(back.decoded.width, 17);
    ASSERT_EQ(back.decoded.height, 9);
    EXPECT_EQ(FactsOf(back.decoded), c.facts);
    // frames counts both ANMF chunks, though only the first is decoded.
    EXPECT_EQ(back.decoded.frames, 2);
    const bool alpha = (c.flags & AlphaFlag) != 0;
    EXPECT_EQ(back.decoded.has_alpha, alpha);
    for (int y = 0; y < 9; ++y) {
      for (int x = 0; x < 17; ++x) {
        const bool inside = x >= 6 && x < 11 && y >= 4 && y < 8;
        for (int b = 0; b < 4; ++b) {
          // Inside the first frame each byte comes from first at its position in that frame;
          // outside it the canvas is 0 in all four bytes.
          uint8_t expected = inside ? first[((y - 4) * 5 + x - 6) * 4 + b] : 0;
          // Without the alpha flag every alpha reads 255, even under the first frame's transparent
          // pixels, while their colour is kept.
          if (b == 3 && !alpha) expected = 255;
          ASSERT_EQ(back.pixels[(y * 17 + x) * 4 + b], expected)
              << "(" << x << ", " << y << ") byte " << b;
        }
      }
    }
  }
}

// The message of the refusal and whether a block was asked for; fails when the file is
// read.
struct Refusal {
  std::string message;
  bool allocated = false;
};

Refusal RefusalOf(const std::string& file, uint64_t max_pixels = DefaultMaxPixels) {
  Refusal refusal;
  Bytes block;
  try {
    ReadOptions options;
    options.max_pixels = max_pixels;
    DecodeImage(
        file,
        [&](int32_t w, int32_t h) {
          // The flag is set before the block is made, so a refusal that comes after the callback
          // still shows that a block was asked for.
          refusal.allocated = true;
          block.resize(static_cast<std::size_t>(w) * h * 4);
          return block.data();
        },
        options);
    // Reaching here means the read succeeded; the message stays empty, so the caller's message
    // check fails as well.
    ADD_FAILURE() << "not refused";
  } catch (const Exception& e) {
    refusal.message = e.Message;
  }
  return refusal;
}

// A lossless bitstream's header claiming Width x Height, and some data.
Bytes Vp8lClaim(uint32_t width, uint32_t height) {
  // Width less one fills the low 14 bits, height less one starts at bit 14, and bit 28 is set, so
  // 16383 × 16383 stores 16382 in both fields. The 24 filler bytes follow so the header is
  // complete.
  return Chunk("VP8L", Join({Bytes{0x2F}, Le((width - 1) | (height - 1) << 14 | 1u << 28, 4),
                             Bytes(24, 0x5A)}));
}

// A lossy key frame's header claiming Width x Height: shown, a first partition of 10
// bytes, the start code, then some data.
Bytes Vp8Claim(uint32_t width, uint32_t height) {
  // Width and height follow the six bytes above, two little-endian bytes each.
  return Chunk("VP8 ", Join({Bytes{0x50, 0x01, 0x00, 0x9D, 0x01, 0x2A}, Le(width, 2), Le(height, 2),
                             Bytes(24, 0x5A)}));
}

TEST(WebPCodec, HugeClaimsAreRefusedBeforeTheirBlock) {
  TempDir dir;
  // A 1 × 1 lossless chunk gives each animation a real frame, so only the canvas size can be
  // refused.
  const Bytes pixel_chunk = ImageChunkOf(dir, RandomPixels(1, 1, 5), 1, 1);
  const struct {
    const char* name;
    Bytes file;
    uint32_t width, height;
  } cases[] = {
      {"lossless", Riff({Vp8lClaim(16383, 16383)}), 16383, 16383},
      {"lossy", Riff({Vp8Claim(16383, 16383)}), 16383, 16383},
      // The canvas libwebp's animation decoder would allocate twice.
      {"canvas",
       Riff({Vp8x(AnimationFlag | AlphaFlag, 16384, 16384), Anim(), Anmf(0, 0, 1, 1, pixel_chunk)}),
       16384, 16384},
      // The largest canvas libwebp takes: under 2^32 pixels.
      {"largest_canvas",
       Riff({Vp8x(AnimationFlag, 65536, 65535), Anim(), Anmf(0, 0, 1, 1, pixel_chunk)}), 65536,
       65535},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".webp");
    foot::test::WriteFile(file, c.file);
    // The limit is one pixel under the claim, so each file just exceeds it: 16383 × 16383 =
    // 268402689 gives 268402688, and 65536 × 65535 = 4294901760 gives 4294901759. The product is
    // taken in 64 bits.
    const uint64_t limit = uint64_t{c.width} * c.height - 1;
    const Refusal refusal = RefusalOf(file, limit);
    EXPECT_EQ(refusal.message, "Cannot read \"" + file + "\": WebP: " + std::to_string(c.width) +
                                   " x " + std::to_string(c.height) +
                                   " is more than the limit of " + std::to_string(limit) +
                                   " pixels.");
    // The refusal must come from the header alone, before the callback asks for a block.
    EXPECT_FALSE(refusal.allocated);
  }
}

TEST(WebPCodec, BrokenFilesAreRefusedWithTheReason) {
  TempDir dir;
  const Bytes pixels = RandomPixels(23, 17, 9);
  Write(dir.File("good.webp"), pixels, 23, 17);
  const Bytes good = foot::test::ReadFile(dir.File("good.webp"));
  // The good file's chunk from byte 12 on is reused as both frames of a 30 × 20 animation.
  const Bytes frame = Bytes(good.begin() + 12, good.end());
  const Bytes animation = Riff(
      {Vp8x(AnimationFlag, 30, 20), Anim(), Anmf(2, 2, 23, 17, frame), Anmf(0, 0, 23, 17, frame)});
  Bytes bad_version = good;
  // Byte 24 is the top byte of the four-byte header word at bytes 21 to 24, which follows the
  // 12-byte RIFF header, the 8-byte chunk header and one leading byte. OR-ing in 0xE0 sets that
  // byte's three high bits.
  bad_version[24] |= 0xE0;  // the lossless header's version bits
  Bytes riff_too_long = good;
  // Byte 4 is the low byte of the RIFF size, so the file claims two bytes more than it holds.
  riff_too_long[4] = static_cast<uint8_t>(riff_too_long[4] + 2);
  // may_allocate marks the cuts that leave the header whole, where the reader may ask for its
  // block before it finds the data short; every other case must be refused before any block.
  const struct {
    const char* name;
    Bytes file;
    const char* reason;
    bool may_allocate;
  } cases[] = {
      {"riff_only", Bytes(good.begin(), good.begin() + 12), "premature end of data", false},
      {"header_cut", Bytes(good.begin(), good.begin() + 22), "premature end of data", false},
      {"data_cut", Bytes(good.begin(), good.end() - 20), "premature end of data", true},
      {"last_byte_cut", Bytes(good.begin(), good.end() - 1), "premature end of data", true},
      {"riff_too_long", riff_too_long, "premature end of data", true},
      {"bad_version", bad_version, "corrupt data", false},
      {"unknown_chunk", Riff({Chunk("VP9 ", Bytes(30, 1))}), "corrupt data", false},
      {"animation_cut", Bytes(animation.begin(), animation.end() - 40), "premature end of data",
       false},
      {"frame_off_canvas", Riff({Vp8x(AnimationFlag, 20, 20), Anim(), Anmf(2, 4, 23, 17, frame)}),
       "the animation's chunks do not hold together", false},
      {"no_frames", Riff({Vp8x(AnimationFlag, 20, 20), Anim()}),
       "the animation's chunks do not hold together", false},
      {"frame_not_a_picture",
       Riff({Vp8x(AnimationFlag, 20, 20), Anim(), Anmf(0, 0, 4, 4, Chunk("VP8L", Bytes(9, 0)))}),
       "the animation's chunks do not hold together", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File(std::string(c.name) + ".webp");
    foot::test::WriteFile(file, c.file);
    const Refusal refusal = RefusalOf(file);
    EXPECT_EQ(refusal.message, "Cannot read \"" + file + "\": WebP: " + c.reason + ".");
    if (!c.may_allocate) {
      EXPECT_FALSE(refusal.allocated);
    }
  }
}

// Pillow (Debian's, with the same libwebp) reads the lossless file our writer made as the
// pixels written, the colour under alpha 0 included.
TEST(WebPCodec, PillowReadsOurLosslessFileExactly) {
  // The interpreter path is fixed; without a Pillow that can read WebP there, the test is skipped
  // rather than failed.
  const char* python = "/usr/bin/python3";
  if (std::system((std::string(python) + " -c 'import PIL.WebPImagePlugin' 2>/dev/null").c_str()) !=
      0) {
    GTEST_SKIP() << "no Pillow with WebP at " << python;
  }
  TempDir dir;
  const Bytes pixels = RandomPixels(37, 21, 17);
  const std::string file = dir.File("ours.webp");
  Write(file, pixels, 37, 21);
  // Pillow converts the picture to RGBA and writes the raw bytes to standard output, which the
  // shell redirects into a file in the temporary directory.
  const std::string command = std::string(python) +
                              " -c 'import sys; from PIL import Image; "
                              "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGBA\")"
                              ".tobytes())' " +
                              file + " > " + dir.File("rgba");
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  const Bytes rgba = foot::test::ReadFile(dir.File("rgba"));
  ASSERT_EQ(rgba.size(), pixels.size());
  for (std::size_t i = 0; i < pixels.size(); i += 4) {
    // The written pixels are blue, green, red, alpha, so blue and red swap places to match
    // Pillow's RGBA.
    const uint8_t expected[4] = {pixels[i + 2], pixels[i + 1], pixels[i], pixels[i + 3]};
    for (int b = 0; b < 4; ++b)
      ASSERT_EQ(rgba[i + b], expected[b]) << "pixel " << i / 4 << " RGBA byte " << b;
  }
}

}  // namespace
}  // namespace foot::formats
