// Hostile PNG input: decompression bombs and headers that claim gigabytes are refused by
// the pixel limit before anything of their size is allocated, running out of memory names
// the file, and a wrong checksum anywhere in the file (the image data's last chunk and
// the chunks after it included) is refused with the reason.
#include <gtest/gtest.h>

#include <functional>
#include <new>

#include "bitmap_builder.h"
#include "cli_error.h"
#include "png_builder.h"
#include "png_codec.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::TempDir;
using test::Bytes;
using test::PngChunk;

constexpr uint32_t Width = 3;
constexpr uint32_t Height = 2;

// The small image of the cases, RGBA, every byte different.
const Bytes& SmallRgba() {
  static const Bytes rgba = foot::test::CountingBytes(Width * Height * 4, 1);
  return rgba;
}

// The same pixels as the reader gives them: blue, green, red, alpha.
Bytes SmallBgra() {
  Bytes bgra = SmallRgba();
  for (std::size_t i = 0; i < bgra.size(); i += 4)
    std::swap(bgra[i], bgra[i + 2]);
  return bgra;
}

// The small image in two IDAT chunks, changed by Edit.
Bytes SmallPng(const std::function<void(std::vector<PngChunk>&)>& edit) {
  std::vector<PngChunk> chunks = test::RgbaPngChunks(SmallRgba(), Width, Height, false, 2);
  edit(chunks);
  return test::BuildPng(chunks);
}

// Marks the last chunk of Type as having a wrong checksum.
std::function<void(std::vector<PngChunk>&)> BreakLast(const std::string& type) {
  return [type](std::vector<PngChunk>& chunks) {
    chunks[test::LastChunk(chunks, type)].bad_crc = true;
  };
}

// Puts a text chunk with a wrong checksum right after the header, or right before IEND.
std::function<void(std::vector<PngChunk>&)> BadText(bool after_image) {
  return [after_image](std::vector<PngChunk>& chunks) {
    const auto at = after_image ? chunks.end() - 1 : chunks.begin() + 1;
    chunks.insert(at, PngChunk{"tEXt", {'K', 'e', 'y', 0, 'v'}, true});
  };
}

// What reading a file gave: the pixels, or the refusal's message; and how many blocks
// were asked for.
struct ReadOutcome {
  Bytes pixels;
  std::string message;
  int allocations = 0;
};

ReadOutcome Read(const std::string& file, uint64_t max_pixels = DefaultMaxPixels,
                 bool out_of_memory = false) {
  ReadOutcome outcome;
  try {
    ReadPng(
        file,
        [&](int32_t w, int32_t h) {
          ++outcome.allocations;
          if (out_of_memory) throw std::bad_alloc();
          outcome.pixels.resize(static_cast<std::size_t>(w) * h * 4);
          return outcome.pixels.data();
        },
        max_pixels);
  } catch (const CliError& e) {
    outcome.message = e.what();
  }
  return outcome;
}

TEST(PngHostile, ThePixelLimitRefusesBeforeAnythingIsAllocated) {
  const std::string limit = "is more than the limit of 268435456 pixels (--max-pixels)";
  const Bytes small = SmallPng([](std::vector<PngChunk>&) {});
  const struct {
    const char* name;
    Bytes file;
    uint64_t max_pixels;
    std::string reason;  // empty: the file is read
  } cases[] = {
      {"a bomb", test::BombPng(), DefaultMaxPixels, "20000 x 20000 " + limit},
      {"a header that claims 2 GiB", test::HugeHeaderPng(), DefaultMaxPixels,
       "16383 x 32767 " + limit},
      {"one pixel over", small, Width * Height - 1,
       "3 x 2 is more than the limit of 5 pixels (--max-pixels)"},
      {"at the limit", small, Width * Height, ""},
      // libspng's own limit: no image can be this wide, whatever the pixel limit.
      {"a side no image can have",
       test::BuildPng({{"IHDR", test::IhdrData(600000000, 1, 8, 6)}, {"IEND", {}}}), UINT64_MAX,
       "image width exceeds user limit"},
      {"no image data",
       test::BuildPng({{"IHDR", test::IhdrData(Width, Height, 8, 6)}, {"IEND", {}}}),
       DefaultMaxPixels, "invalid chunk position"},
  };
  EXPECT_EQ(test::HugeHeaderPng().size(), 68u);
  EXPECT_LT(test::BombPng().size(), 50000u);
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("x.png");
    foot::test::WriteFile(file, c.file);
    const ReadOutcome outcome = Read(file, c.max_pixels);
    if (c.reason.empty()) {
      EXPECT_EQ(outcome.message, "");
      EXPECT_EQ(outcome.pixels, SmallBgra());
      EXPECT_EQ(outcome.allocations, 1);
    } else {
      EXPECT_EQ(outcome.message, "Cannot read png file \"" + file + "\": " + c.reason + ".");
      EXPECT_EQ(outcome.allocations, 0);
    }
  }
}

TEST(PngHostile, RunningOutOfMemoryNamesTheFile) {
  TempDir dir;
  const std::string file = dir.File("x.png");
  foot::test::WriteFile(file, SmallPng([](std::vector<PngChunk>&) {}));
  const ReadOutcome outcome = Read(file, DefaultMaxPixels, true);
  EXPECT_EQ(outcome.message, "Cannot read png file \"" + file + "\": out of memory.");
  EXPECT_EQ(outcome.allocations, 1);
}

TEST(PngHostile, AWrongChecksumAnywhereIsRefused) {
  const auto none = [](std::vector<PngChunk>&) {};
  const std::string crc = "invalid chunk checksum";
  const struct {
    const char* name;
    Bytes file;
    std::string reason;  // empty: the file is read
    int allocations;
  } cases[] = {
      {"intact", SmallPng(none), "", 1},
      {"last IDAT", SmallPng(BreakLast("IDAT")), crc, 1},
      {"only IDAT", test::BuildPng([] {
         std::vector<PngChunk> chunks = test::RgbaPngChunks(SmallRgba(), Width, Height);
         chunks[1].bad_crc = true;
         return chunks;
       }()),
       crc, 1},
      {"first of two IDATs",
       SmallPng([](std::vector<PngChunk>& chunks) { chunks[1].bad_crc = true; }), crc, 1},
      {"IEND", SmallPng(BreakLast("IEND")), crc, 1},
      {"a chunk after the image data", SmallPng(BadText(true)), crc, 1},
      {"a chunk before the image data", SmallPng(BadText(false)), crc, 0},
      {"IHDR", SmallPng(BreakLast("IHDR")), crc, 0},
      {"no IEND", SmallPng([](std::vector<PngChunk>& chunks) { chunks.pop_back(); }),
       "end of stream", 1},
  };
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("x.png");
    foot::test::WriteFile(file, c.file);
    const ReadOutcome outcome = Read(file);
    if (c.reason.empty()) {
      EXPECT_EQ(outcome.message, "");
      EXPECT_EQ(outcome.pixels, SmallBgra());
    } else {
      EXPECT_EQ(outcome.message, "Cannot read png file \"" + file + "\": " + c.reason + ".");
    }
    EXPECT_EQ(outcome.allocations, c.allocations);
  }
}

}  // namespace
}  // namespace foot::cli
