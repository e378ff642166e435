// PNG files: every byte of every pixel kept through a write and a read, other colour types
// converted on reading, broken files refused.
#include "png_codec.h"

#include <gtest/gtest.h>
#include <spng.h>

#include <cstdio>
#include <filesystem>
#include <random>

#include "bitmap_builder.h"
#include "cli_error.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::TempDir;

std::vector<uint8_t> ReadBack(const std::string& file, int32_t& width, int32_t& height) {
  std::vector<uint8_t> pixels;
  ReadPng(file, [&](int32_t w, int32_t h) {
    width = w;
    height = h;
    pixels.resize(static_cast<std::size_t>(w) * h * 4);
    return pixels.data();
  });
  return pixels;
}

void Write(const std::string& file, const std::vector<uint8_t>& pixels, int32_t w, int32_t h) {
  WritePng(file, pixels.data(), w, h);
}

TEST(PngCodec, RoundTripKeepsEveryByteOfEveryPixel) {
  TempDir dir;
  const struct {
    int32_t width, height;
  } sizes[] = {{1, 1}, {1, 7}, {7, 1}, {3, 2}, {256, 256}, {301, 301}};
  std::mt19937 random(7);
  for (const auto& size : sizes) {
    SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
    std::vector<uint8_t> pixels(static_cast<std::size_t>(size.width) * size.height * 4);
    for (std::size_t i = 0; i < pixels.size(); ++i)
      pixels[i] = static_cast<uint8_t>(random());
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
    int32_t width = 0;
    int32_t height = 0;
    const std::vector<uint8_t> back = ReadBack(dir.File("x.png"), width, height);
    EXPECT_EQ(width, size.width);
    EXPECT_EQ(height, size.height);
    ASSERT_EQ(back.size(), pixels.size());
    for (std::size_t i = 0; i < pixels.size(); ++i) {
      ASSERT_EQ(back[i], pixels[i]) << "pixel " << i / 4 << " byte " << i % 4;
    }
    const PngHeader header = ReadPngHeader(dir.File("x.png"));
    EXPECT_EQ(header.BitDepth, 8);
    EXPECT_EQ(header.ColourType, SPNG_COLOR_TYPE_TRUECOLOR_ALPHA);
  }
}

// Writes a 2 x 1 PNG of another colour type with libspng directly.
void WriteOther(const std::string& file, uint8_t colour_type, uint8_t depth,
                const std::vector<uint8_t>& row, const spng_plte* plte, const spng_trns* trns) {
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
  spng_trns trns{};
  trns.n_type3_entries = 1;
  trns.type3_alpha[0] = 77;
  const struct {
    const char* name;
    uint8_t colour_type, depth;
    std::vector<uint8_t> row;
    const spng_plte* plte;
    const spng_trns* trns;
    std::vector<uint8_t> expected;  // blue, green, red, alpha of the two pixels
  } cases[] = {
      {"greyscale", 0, 8, {9, 200}, nullptr, nullptr, {9, 9, 9, 255, 200, 200, 200, 255}},
      {"greyscale with alpha",
       4,
       8,
       {9, 0, 200, 128},
       nullptr,
       nullptr,
       {9, 9, 9, 0, 200, 200, 200, 128}},
      {"RGB", 2, 8, {1, 2, 3, 4, 5, 6}, nullptr, nullptr, {3, 2, 1, 255, 6, 5, 4, 255}},
      // Samples are handed to libspng in host order; the high byte is kept.
      {"RGBA 16-bit",
       6,
       16,
       {99, 1, 99, 2, 99, 3, 99, 4, 0, 5, 0, 6, 0, 7, 0, 8},
       nullptr,
       nullptr,
       {3, 2, 1, 4, 7, 6, 5, 8}},
      {"indexed with tRNS", 3, 8, {0, 1}, &plte, &trns, {30, 20, 10, 77, 60, 50, 40, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    WriteOther(dir.File("x.png"), c.colour_type, c.depth, c.row, c.plte, c.trns);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(ReadBack(dir.File("x.png"), width, height), c.expected);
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
    foot::test::WriteFile(dir.File("x.png"), test::BuildPng(test::RgbaPngChunks(
                                                 rgba, size.width, size.height, true, 3)));
    std::vector<uint8_t> bgra = rgba;
    for (std::size_t i = 0; i < bgra.size(); i += 4)
      std::swap(bgra[i], bgra[i + 2]);
    int32_t width = 0;
    int32_t height = 0;
    EXPECT_EQ(ReadBack(dir.File("x.png"), width, height), bgra);
    EXPECT_TRUE(ReadPngHeader(dir.File("x.png")).Interlaced);
  }
}

TEST(PngCodec, BrokenFilesAreRefusedWithTheReason) {
  TempDir dir;
  std::vector<uint8_t> good(16, 200);
  Write(dir.File("good.png"), good, 2, 2);
  std::vector<uint8_t> bytes = foot::test::ReadFile(dir.File("good.png"));
  std::vector<uint8_t> truncated(bytes.begin(), bytes.end() - 20);
  std::vector<uint8_t> bad_crc = bytes;
  bad_crc[29] ^= 1;  // inside the header chunk's checksum
  foot::test::WriteFile(dir.File("truncated.png"), truncated);
  foot::test::WriteFile(dir.File("crc.png"), bad_crc);
  foot::test::WriteFile(dir.File("text.png"), {'h', 'e', 'l', 'l', 'o'});
  for (const char* name : {"truncated.png", "crc.png", "text.png"}) {
    SCOPED_TRACE(name);
    bool allocated = false;
    try {
      ReadPng(dir.File(name), [&](int32_t w, int32_t h) {
        allocated = true;
        good.resize(static_cast<std::size_t>(w) * h * 4);
        return good.data();
      });
      ADD_FAILURE() << "not refused";
    } catch (const CliError& e) {
      const std::string prefix = "Cannot read png file \"" + dir.File(name) + "\": ";
      EXPECT_EQ(std::string(e.what()).rfind(prefix, 0), 0u) << e.what();
      EXPECT_GT(std::string(e.what()).size(), prefix.size() + 1);
    }
    if (std::string(name) == "text.png") {
      EXPECT_FALSE(allocated);
    }
  }
}

TEST(PngCodec, AnEmptyImageHasNoPng) {
  TempDir dir;
  const std::string file = dir.File("empty.png");
  try {
    WritePng(file, nullptr, 0, 0);
    ADD_FAILURE() << "written";
  } catch (const CliError& e) {
    EXPECT_EQ(e.what(),
              "Cannot write png file \"" + file + "\": a PNG cannot hold an empty image.");
  }
  EXPECT_TRUE(std::filesystem::is_empty(dir.Path()));
}

}  // namespace
}  // namespace foot::cli
