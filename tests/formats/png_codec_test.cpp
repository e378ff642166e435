// PNG files: every byte of every pixel kept through a write and a read, other colour types
// converted on reading with the file's facts reported, broken files refused.
#include <gtest/gtest.h>
#include <spng.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/formats/encoders_p.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using foot::test::TempDir;

// What DecodeImage gave for a file: its description and its pixels.
struct ReadResult {
  // The facts DecodeImage reported: size, format, facts and alpha.
  DecodedImage decoded;
  // Blue, green, red, alpha for each pixel, sized by the decoder's request.
  std::vector<uint8_t> pixels;
};

// The callback resizes pixels to w·h·4 when DecodeImage asks for its block and hands back that
// buffer. Pixels therefore hold exactly what the decoder wrote, and stay empty if it never asks.
ReadResult ReadBack(const std::string& file) {
  ReadResult result;
  result.decoded = DecodeImage(file, [&](int32_t w, int32_t h) {
    result.pixels.resize(static_cast<std::size_t>(w) * h * 4);
    return result.pixels.data();
  });
  EXPECT_EQ(result.decoded.format, ImageFormat::Png);
  return result;
}

// The three facts of a PNG, in the order DecodeImage gives them.
void ExpectFacts(const DecodedImage& decoded, int bit_depth, const std::string& colour_type,
                 bool interlaced) {
  // An ASSERT here returns only from this helper; the calling test goes on.
  ASSERT_EQ(decoded.facts.size(), 3u);
  const struct {
    const char* name;
    std::string value;
    ImageFact::Kind kind;
  } expected[] = {{"bit_depth", std::to_string(bit_depth), ImageFact::Number},
                  {"colour_type", colour_type, ImageFact::Text},
                  {"interlaced", interlaced ? "true" : "false", ImageFact::Truth}};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(decoded.facts[i].name, expected[i].name);
    EXPECT_EQ(decoded.facts[i].value, expected[i].value) << expected[i].name;
    EXPECT_EQ(decoded.facts[i].kind, expected[i].kind) << expected[i].name;
  }
}

void Write(const std::string& file, const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
  WriteImage(*foot::test::MakeImage(w, h, pixels), file);
}

// Writes through the PNG writer with pieces of the given size, and commits the file.
void WriteInPieces(const std::string& file, const std::vector<uint8_t>& pixels, int32_t w,
                   int32_t h, const WriteOptions& options, std::size_t piece_bytes) {
  // Commit is only reached if EncodePngInPieces returns without throwing.
  TAReplaceFileStream stream(file);
  EncodePngInPieces(stream, PixelsOut{pixels.data(), w, h}, options, file, piece_bytes);
  stream.Commit();
}

TEST(PngCodec, RoundTripKeepsEveryByteOfEveryPixel) {
  TempDir dir;
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 2}, {256, 256}, {301, 301}};
  // A fixed seed, so every run writes the same bytes.
  std::mt19937 random(7);
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(random());
    // On 256 x 256, blue = x and green = y, so each of the 65536 (blue, green) pairs occurs once.
    // Alpha = x + y mod 256, so every alpha meets every blue: x 10, y 250 gives alpha 4. Red stays
    // random.
    if (size.width == 256) {
      // Every (blue, green) pair, and every alpha with every blue, 0 among them.
      for (std::size_t p = 0; p < pixels.size() / 4; ++p) {
        const std::size_t x = p % 256;
        const std::size_t y = p / 256;
        pixels[4 * p] = static_cast<uint8_t>(x);
        pixels[4 * p + 1] = static_cast<uint8_t>(y);
        pixels[4 * p + 3] = static_cast<uint8_t>(x + y);
      }
    }
    Write(dir.File("x.png"), pixels, size.width, size.height);
    const ReadResult back = ReadBack(dir.File("x.png"));
    EXPECT_EQ(back.decoded.width, size.width);
    EXPECT_EQ(back.decoded.height, size.height);
    ASSERT_EQ(back.pixels.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      // ASSERT stops at the first wrong byte, so one fault yields one message rather than
      // thousands.
      ASSERT_EQ(back.pixels[i], pixels[i]) << "pixel " << i / 4 << " byte " << i % 4;
    }
    ExpectFacts(back.decoded, 8, "RGBA", false);
  }
}

// Smooth areas (where Sub, Up or Paeth predict well) beside noise (where none does).
std::vector<uint8_t> MixedPixels(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = &pixels[(static_cast<std::size_t>(y) * width + x) * 4];
      // Picks one of four kinds for each 8 x 8 tile, in diagonal bands: stepping across, stepping
      // down, sloping both ways, or noise. For example, x 20, y 9 gives 2 + 1 = 3, which is noise.
      const int area = (x / 8 + y / 8) % 4;
      for (int c = 0; c < 4; ++c) {
        const int values[] = {x * 3 + c, y * 5 + c, x * 3 + y * 5 + c * 40,
                              static_cast<int>(random())};
        p[c] = static_cast<uint8_t>(values[area]);
      }
    }
  }
  return pixels;
}

TEST(PngCodec, EveryLevelAndPieceLayoutKeepsEveryByte) {
  TempDir dir;
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {7, 1}, {1, 7}, {33, 17}, {5, 300}, {301, 20}};
  // One row per piece, a few rows per piece, and the whole image in one piece.
  const std::size_t piece_bytes[] = {1, 700, DefaultPngPieceBytes};
  for (const auto& size : sizes) {
    const std::vector<uint8_t> pixels =
        MixedPixels(size.width, size.height, static_cast<uint32_t>(size.width + size.height));
    // Every level from MinPngLevel to MaxPngLevel, each with every piece size.
    for (int level = MinPngLevel; level <= MaxPngLevel; ++level) {
      for (const std::size_t piece : piece_bytes) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height) + ", level " +
                     std::to_string(level) + ", pieces of " + std::to_string(piece) + " bytes");
        WriteOptions options;
        options.png_level = level;
        options.threads = 3;
        WriteInPieces(dir.File("x.png"), pixels, size.width, size.height, options, piece);
        const ReadResult back = ReadBack(dir.File("x.png"));
        EXPECT_EQ(back.decoded.width, size.width);
        EXPECT_EQ(back.decoded.height, size.height);
        // Compared whole, to avoid a message for each of thousands of bytes.
        ASSERT_TRUE(back.pixels == pixels);
      }
    }
  }
}

// The chunks of a PNG file, in order: each one's type and data.
std::vector<std::pair<std::string, std::string>> Chunks(const std::string& file) {
  std::FILE* in = std::fopen(file.c_str(), "rb");
  EXPECT_NE(in, nullptr);
  std::string bytes;
  char buffer[4096];
  // Reads 4096 bytes at a time until fread gives 0. A missing file leaves bytes empty after the
  // failed EXPECT.
  for (std::size_t n; in != nullptr && (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
    bytes.append(buffer, n);
  if (in != nullptr) std::fclose(in);
  std::vector<std::pair<std::string, std::string>> chunks;
  EXPECT_EQ(bytes.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
  // A chunk is 4 bytes of length, 4 of type, its data and a 4-byte CRC, so fewer than 12 bytes
  // left ends the walk. The CRC is not checked.
  for (std::size_t at = 8; at + 12 <= bytes.size();) {
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data() + at);
    // The first byte is widened to size_t before the shift by 24, so a high top bit cannot pass
    // through a signed int.
    const std::size_t length = std::size_t{p[0]} << 24 | p[1] << 16 | p[2] << 8 | p[3];
    chunks.emplace_back(bytes.substr(at + 4, 4), bytes.substr(at + 8, length));
    at += 12 + length;
  }
  return chunks;
}

// The filter type of each row, from the image data decoded by zlib.
std::vector<int> FilterTypes(const std::string& file, int32_t width, int32_t height) {
  std::string stream;
  for (const auto& [type, data] : Chunks(file)) {
    if (type == "IDAT") stream += data;
  }
  // Each scanline is a filter byte and 4 bytes a pixel. At 64 x 48 that is 257 bytes a row and
  // 12336 in all, the exact size uncompress must give.
  const std::size_t row = static_cast<std::size_t>(width) * 4 + 1;
  std::vector<uint8_t> raw(row * height);
  uLongf size = static_cast<uLongf>(raw.size());
  EXPECT_EQ(uncompress(raw.data(), &size, reinterpret_cast<const Bytef*>(stream.data()),
                       static_cast<uLong>(stream.size())),
            Z_OK);
  EXPECT_EQ(size, raw.size());
  std::vector<int> types;
  for (int32_t y = 0; y < height; ++y)
    types.push_back(raw[y * row]);
  return types;
}

TEST(PngCodec, ChunksInOrderAndFiltersByRow) {
  TempDir dir;
  // Rows equal to the one above (Up predicts them), rows that step across evenly but jump
  // from the row above (Sub), a plane that slopes both ways (Paeth, which also predicts
  // the first pixel from above).
  const int32_t width = 64;
  const int32_t height = 48;
  std::vector<uint8_t> pixels(static_cast<std::size_t>(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int c = 0; c < 4; ++c) {
        // y / 16 picks the band. Rows 0–15 depend only on x, so each equals the row above. Rows
        // 16–31 step by 5 across but jump 128 between odd and even rows. Rows 32–47 form a plane
        // sloping in both x and y.
        const int kinds[] = {(x * 37) % 251 + c * 50, x * 5 + c * 50 + (y % 2) * 128,
                             x + (y - 32) * 2 + c * 40};
        pixels[(static_cast<std::size_t>(y) * width + x) * 4 + c] =
            static_cast<uint8_t>(kinds[y / 16]);
      }
    }
  }
  WriteOptions options;
  options.threads = 2;
  // 1000 bytes against 256-byte rows.
  const std::size_t four_rows = 1000;
  WriteInPieces(dir.File("x.png"), pixels, width, height, options, four_rows);
  const auto chunks = Chunks(dir.File("x.png"));
  ASSERT_GE(chunks.size(), 3u);
  EXPECT_EQ(chunks.front().first, "IHDR");
  // Width 0x40 = 64 and height 0x30 = 48, big-endian, then depth 8, colour type 6 (RGBA), and
  // compression, filter and interlace all 0.
  EXPECT_EQ(chunks.front().second, std::string("\0\0\0\x40\0\0\0\x30\x08\x06\0\0\0", 13));
  EXPECT_EQ(chunks.back().first, "IEND");
  EXPECT_EQ(chunks.back().second, "");
  // Nothing but IDAT is written between IHDR and IEND.
  for (std::size_t i = 1; i + 1 < chunks.size(); ++i)
    EXPECT_EQ(chunks[i].first, "IDAT");
  const std::vector<int> types = FilterTypes(dir.File("x.png"), width, height);
  ASSERT_EQ(types.size(), 48u);
  // The first row of each kind has no good neighbour above; the others do.
  for (int32_t y = 1; y < 16; ++y)
    EXPECT_EQ(types[y], 2) << y;  // Up
  for (int32_t y = 17; y < 32; ++y)
    EXPECT_EQ(types[y], 1) << y;  // Sub
  for (int32_t y = 33; y < 48; ++y)
    EXPECT_EQ(types[y], 4) << y;  // Paeth
  // At level 0 every row must carry filter 0, none.
  options.png_level = 0;
  WriteInPieces(dir.File("stored.png"), pixels, width, height, options, four_rows);
  for (const int type : FilterTypes(dir.File("stored.png"), width, height))
    EXPECT_EQ(type, 0);
}

// Writes a 2 x 1 PNG of another colour type with libspng directly.
void WriteOther(const std::string& file, uint8_t colour_type, uint8_t depth,
                const std::vector<uint8_t>& row, const spng_plte* plte, const spng_trns* trns) {
  // SPNG_FMT_PNG takes the row in the file's own layout for the colour type and depth, so the
  // bytes in each case are raw PNG samples or palette indices.
  spng_ctx* ctx = spng_ctx_new(SPNG_CTX_ENCODER);
  std::FILE* out = std::fopen(file.c_str(), "wb");
  spng_ihdr ihdr{};
  ihdr.width = 2;
  ihdr.height = 1;
  ihdr.bit_depth = depth;
  ihdr.color_type = colour_type;
  ASSERT_EQ(spng_set_png_file(ctx, out), 0);
  ASSERT_EQ(spng_set_ihdr(ctx, &ihdr), 0);
  if (plte != nullptr) {
    // libspng's setters take non-const pointers.
    ASSERT_EQ(spng_set_plte(ctx, const_cast<spng_plte*>(plte)), 0);
  }
  if (trns != nullptr) {
    ASSERT_EQ(spng_set_trns(ctx, const_cast<spng_trns*>(trns)), 0);
  }
  ASSERT_EQ(spng_encode_image(ctx, row.data(), row.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE), 0);
  spng_ctx_free(ctx);
  std::fclose(out);
}

TEST(PngCodec, OtherColourTypesBecomeBlueGreenRedAlpha) {
  TempDir dir;
  spng_plte plte{};
  plte.n_entries = 2;
  plte.entries[0] = {10, 20, 30, 0};
  plte.entries[1] = {40, 50, 60, 0};
  // tRNS gives entry 0 alpha 77. Entry 1 has no tRNS value, so it reads as 255.
  spng_trns trns{};
  trns.n_type3_entries = 1;
  trns.type3_alpha[0] = 77;
  // For 16-bit RGBA on a little-endian host, bytes 99, 1 form 0x0163, whose high byte 1 is kept.
  // The first pixel, R 1 G 2 B 3 A 4, comes back as 3, 2, 1, 4.
  const struct {
    const char* colour_name;  // the colour_type fact
    uint8_t colour_type, depth;
    std::vector<uint8_t> row;
    const spng_plte* plte;
    const spng_trns* trns;
    std::vector<uint8_t> expected;  // blue, green, red, alpha of the two pixels
    bool has_alpha;                 // DecodedImage::has_alpha
  } cases[] = {
      {"greyscale", 0, 8, {9, 200}, nullptr, nullptr, {9, 9, 9, 255, 200, 200, 200, 255}, false},
      {"greyscale with alpha",
       4,
       8,
       {9, 0, 200, 128},
       nullptr,
       nullptr,
       {9, 9, 9, 0, 200, 200, 200, 128},
       true},
      {"RGB", 2, 8, {1, 2, 3, 4, 5, 6}, nullptr, nullptr, {3, 2, 1, 255, 6, 5, 4, 255}, false},
      // Samples are handed to libspng in host order; the high byte is kept.
      {"RGBA",
       6,
       16,
       {99, 1, 99, 2, 99, 3, 99, 4, 0, 5, 0, 6, 0, 7, 0, 8},
       nullptr,
       nullptr,
       {3, 2, 1, 4, 7, 6, 5, 8},
       true},
      // A palette with tRNS has alpha; one without has none.
      {"indexed", 3, 8, {0, 1}, &plte, &trns, {30, 20, 10, 77, 60, 50, 40, 255}, true},
      {"indexed", 3, 8, {0, 1}, &plte, nullptr, {30, 20, 10, 255, 60, 50, 40, 255}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.colour_name) + ", " + std::to_string(c.depth) + "-bit");
    WriteOther(dir.File("x.png"), c.colour_type, c.depth, c.row, c.plte, c.trns);
    const ReadResult back = ReadBack(dir.File("x.png"));
    EXPECT_EQ(back.pixels, c.expected);
    EXPECT_EQ(back.decoded.width, 2);
    EXPECT_EQ(back.decoded.height, 1);
    ExpectFacts(back.decoded, c.depth, c.colour_name, false);
    EXPECT_EQ(back.decoded.has_alpha, c.has_alpha);
  }
}

TEST(PngCodec, InterlacedImagesComeOutWhole) {
  // Sizes where some of the seven passes are empty, and where every pass has pixels.
  const struct { uint32_t width, height; } sizes[] = {{1, 1}, {2, 3}, {5, 5}, {9, 3}, {13, 11}};
  TempDir dir;
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    const std::vector<uint8_t> rgba =
        foot::test::CountingBytes(static_cast<std::size_t>(size.width) * size.height * 4, 3);
    // Interlaced, with the zlib stream split over three IDAT chunks.
    foot::test::WriteFile(dir.File("x.png"), foot::test::BuildPng(foot::test::RgbaPngChunks(
                                                 rgba, size.width, size.height, true, 3)));
    // What the reader should give: the same bytes with red and blue swapped.
    std::vector<uint8_t> bgra = rgba;
    for (std::size_t i = 0; i < bgra.size(); i += 4)
      std::swap(bgra[i], bgra[i + 2]);
    const ReadResult back = ReadBack(dir.File("x.png"));
    EXPECT_EQ(back.pixels, bgra);
    ExpectFacts(back.decoded, 8, "RGBA", true);
  }
}

TEST(PngCodec, BrokenFilesAreRefusedWithTheReason) {
  TempDir dir;
  std::vector<uint8_t> good(16, 200);
  Write(dir.File("good.png"), good, 2, 2);
  std::vector<uint8_t> bytes = foot::test::ReadFile(dir.File("good.png"));
  // Drops the last 20 bytes: IEND's 12 and the end of the chunk before it.
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 20);
  std::vector<uint8_t> bad_crc = bytes;
  // Signature 8 + IHDR length 4 + type 4 + data 13 = 29, the first byte of IHDR's CRC.
  bad_crc[29] ^= 1;  // inside the header chunk's checksum
  foot::test::WriteFile(dir.File("truncated.png"), truncated);
  foot::test::WriteFile(dir.File("crc.png"), bad_crc);
  foot::test::WriteFile(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  const struct {
    const char* name;
    std::string reason;  // after "Cannot read "<file>": "; a reason of libspng's own after
                         // "PNG: " where it ends with ": "
    bool may_allocate;
  } cases[] = {
      {"truncated.png", "PNG: ", true},
      {"crc.png", "PNG: invalid chunk checksum.", false},
      {"text.png", "not a picture this library reads (starts with 68 65 6C 6C 6F).", false},
      {"missing.png", "no such file.", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    bool allocated = false;
    try {
      // The callback records whether the decoder asked for a block. Only cases with may_allocate
      // may reach it.
      DecodeImage(dir.File(c.name), [&](int32_t w, int32_t h) {
        allocated = true;
        good.resize(static_cast<std::size_t>(w) * h * 4);
        return good.data();
      });
      ADD_FAILURE() << "not refused";
    } catch (const Exception& e) {
      const std::string expected = "Cannot read \"" + dir.File(c.name) + "\": " + c.reason;
      // A reason ending in a space is only a prefix. The message must start with it, carry more
      // than one character after it, and end with a period.
      if (c.reason.back() == ' ') {
        EXPECT_EQ(e.Message.rfind(expected, 0), 0u) << e.Message;
        EXPECT_GT(e.Message.size(), expected.size() + 1) << e.Message;
        EXPECT_EQ(e.Message.back(), '.') << e.Message;
      } else {
        EXPECT_EQ(e.Message, expected);
      }
    }
    // The truncated file keeps an intact header, so its size is known and a block may be asked for
    // before the data runs out.
    if (!c.may_allocate) {
      EXPECT_FALSE(allocated);
    }
  }
}

TEST(PngCodec, AnEmptyImageHasNoPng) {
  TempDir dir;
  const std::string file = dir.File("empty.png");
  // A default-constructed TFoot, which the writer refuses as empty.
  const TFoot empty;
  try {
    WriteImage(empty, file);
    ADD_FAILURE() << "written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Cannot write \"" + file + "\": a PNG file cannot hold an empty image.");
  }
  // The refusal leaves no file behind in the directory.
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace foot::formats
