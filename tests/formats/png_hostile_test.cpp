// Hostile PNG input: decompression bombs and headers that claim gigabytes are refused by
// the pixel limit or the library's own limit before anything of their size is allocated,
// running out of memory names the file, and a wrong checksum anywhere in the file (the
// image data's last chunk and the chunks after it included) is refused with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/support/exception.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using foot::test::Bytes;
using foot::test::PngChunk;
using foot::test::TempDir;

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
  std::vector<PngChunk> chunks = foot::test::RgbaPngChunks(SmallRgba(), Width, Height, false, 2);
  edit(chunks);
  return foot::test::BuildPng(chunks);
}

// Marks the last chunk of type as having a wrong checksum.
std::function<void(std::vector<PngChunk>&)> BreakLast(const std::string& type) {
  return [type](std::vector<PngChunk>& chunks) {
    chunks[foot::test::LastChunk(chunks, type)].bad_crc = true;
  };
}

// Puts a text chunk with a wrong checksum right after the header, or right before IEND.
std::function<void(std::vector<PngChunk>&)> BadText(bool after_image) {
  return [after_image](std::vector<PngChunk>& chunks) {
    const auto at = after_image ? chunks.end() - 1 : chunks.begin() + 1;
    chunks.insert(at, PngChunk{"tEXt", {'K', 'e', 'y', 0, 'v'}, true});
  };
}

// What reading a file gave: the pixels and size, or the refusal's message; and how many
// blocks were asked for.
struct ReadOutcome {
  Bytes pixels;
  int32_t width = 0;
  int32_t height = 0;
  std::string message;
  int allocations = 0;
};

ReadOutcome Read(const std::string& file, uint64_t max_pixels = DefaultMaxPixels,
                 bool out_of_memory = false) {
  ReadOutcome outcome;
  try {
    const DecodedImage decoded = DecodeImage(
        file,
        [&](int32_t w, int32_t h) {
          ++outcome.allocations;
          if (out_of_memory) throw std::bad_alloc();
          outcome.pixels.resize(static_cast<std::size_t>(w) * h * 4);
          return outcome.pixels.data();
        },
        ReadOptions{max_pixels});
    outcome.width = decoded.width;
    outcome.height = decoded.height;
  } catch (const Exception& e) {
    outcome.message = e.Message;
  }
  return outcome;
}

std::string Refusal(const std::string& file, const std::string& reason) {
  return "Cannot read \"" + file + "\": PNG: " + reason + ".";
}

TEST(PngHostile, TheSizeLimitsRefuseBeforeAnythingIsAllocated) {
  const std::string limit = "is more than the limit of 268435456 pixels";
  const Bytes small = SmallPng([](std::vector<PngChunk>&) {});
  // The small image's data behind a header that claims another size.
  const auto claiming = [](uint32_t width, uint32_t height) {
    std::vector<PngChunk> chunks = foot::test::RgbaPngChunks(SmallRgba(), Width, Height);
    chunks[0].data = foot::test::IhdrData(width, height, 8, 6);
    return foot::test::BuildPng(chunks);
  };
  const struct {
    const char* name;
    Bytes file;
    uint64_t max_pixels;
    std::string reason;  // empty: the file is read
  } cases[] = {
      {"a bomb", foot::test::BombPng(), DefaultMaxPixels, "20000 x 20000 " + limit},
      {"a header that claims 2 GiB", foot::test::HugeHeaderPng(), DefaultMaxPixels,
       "16383 x 32767 " + limit},
      // Its pixel block would be made only once its image data has begun.
      {"a header that claims 2 GiB, the limit raised", foot::test::HugeHeaderPng(),
       uint64_t{1} << 30, "IDAT stream too short"},
      {"one pixel over", small, Width * Height - 1, "3 x 2 is more than the limit of 5 pixels"},
      {"at the limit", small, Width * Height, ""},
      // Sides libspng takes whose 4-byte pixels do not fit in a signed 32-bit size.
      {"more than an image can hold", claiming(40000, 40000), UINT64_MAX,
       "40000 x 40000 is more than an image can hold"},
      {"one row too long", claiming(INT32_MAX / 4, 2), UINT64_MAX,
       "536870911 x 2 is more than an image can hold"},
      // libspng's own limit: no image can be this wide, whatever the pixel limit.
      {"a side no image can have",
       foot::test::BuildPng({{"IHDR", foot::test::IhdrData(600000000, 1, 8, 6)}, {"IEND", {}}}),
       UINT64_MAX, "image width exceeds user limit"},
      {"no image data",
       foot::test::BuildPng({{"IHDR", foot::test::IhdrData(Width, Height, 8, 6)}, {"IEND", {}}}),
       DefaultMaxPixels, "invalid chunk position"},
  };
  EXPECT_EQ(foot::test::HugeHeaderPng().size(), 68u);
  EXPECT_LT(foot::test::BombPng().size(), 50000u);
  TempDir dir;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir.File("x.png");
    foot::test::WriteFile(file, c.file);
    const ReadOutcome outcome = Read(file, c.max_pixels);
    if (c.reason.empty()) {
      EXPECT_EQ(outcome.message, "");
      EXPECT_EQ(outcome.pixels, SmallBgra());
      EXPECT_EQ(outcome.width, static_cast<int32_t>(Width));
      EXPECT_EQ(outcome.height, static_cast<int32_t>(Height));
      EXPECT_EQ(outcome.allocations, 1);
    } else {
      EXPECT_EQ(outcome.message, Refusal(file, c.reason));
      EXPECT_EQ(outcome.allocations, 0);
    }
  }
}

TEST(PngHostile, RunningOutOfMemoryNamesTheFile) {
  TempDir dir;
  const std::string file = dir.File("x.png");
  foot::test::WriteFile(file, SmallPng([](std::vector<PngChunk>&) {}));
  const ReadOutcome outcome = Read(file, DefaultMaxPixels, true);
  EXPECT_EQ(outcome.message, Refusal(file, "out of memory"));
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
      {"only IDAT", foot::test::BuildPng([] {
         std::vector<PngChunk> chunks = foot::test::RgbaPngChunks(SmallRgba(), Width, Height);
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
      EXPECT_EQ(outcome.message, Refusal(file, c.reason));
    }
    EXPECT_EQ(outcome.allocations, c.allocations);
  }
}

}  // namespace
}  // namespace foot::formats
