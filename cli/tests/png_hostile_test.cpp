// Hostile PNG input: decompression bombs and headers that claim gigabytes are refused by
// the pixel limit before anything of their size is allocated, running out of memory names
// the file, and a wrong checksum anywhere in the file (the image data's last chunk and
// the chunks after it included) is refused with the reason.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_builder.h"
#include "cli_error.h"
#include "cli_test_support.h"
#include "png_builder.h"
#include "png_codec.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::TempDir;
using foot::test::WriteFile;
using test::Bytes;
using test::FilesIn;
using test::PngChunk;
using test::RunFoot;
using test::RunOptions;
using test::RunResult;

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

// Marks the last chunk of type as having a wrong checksum.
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
      // Its pixel block would be made only once its image data has begun.
      {"a header that claims 2 GiB, the limit raised", test::HugeHeaderPng(), uint64_t{1} << 30,
       "IDAT stream too short"},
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

// The built program on hostile files: every command that reads images refuses them with
// exit status 1 and writes nothing.
class PngHostileProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(File("bomb.png"), test::BombPng());
    WriteFile(File("huge.png"), test::HugeHeaderPng());
    WriteFile(File("small.png"), SmallPng([](std::vector<PngChunk>&) {}));
    WriteFile(File("crc.png"), SmallPng(BreakLast("IDAT")));
    inputs_ = FilesIn(Dir());
  }
  std::string Dir() const { return work_.Path().string(); }
  std::string File(const std::string& name) const { return work_.File(name); }
  TempDir work_;
  std::vector<std::string> inputs_;
};

std::string Refusal(const std::string& file, const std::string& reason) {
  return "foot: Cannot read png file \"" + file + "\": " + reason + ".\n";
}

const std::string OverTheLimit = "is more than the limit of 268435456 pixels (--max-pixels)";

TEST_F(PngHostileProgram, EveryReadingCommandRefusesWithTheReason) {
  const std::string bomb = Refusal("bomb.png", "20000 x 20000 " + OverTheLimit);
  const std::string small_limit =
      Refusal("small.png", "3 x 2 is more than the limit of 5 pixels (--max-pixels)");
  const struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"info", "bomb.png"}, bomb},
      {{"convert", "bomb.png", "out.png"}, bomb},
      {{"compose", "bomb.png", "bomb.png", "-o", "out.png"}, bomb},
      {{"compose", "small.png", "bomb.png", "-o", "out.png"}, bomb},
      {{"compose", "small.png", "small.png", "-o", "out.png", "--background", "bomb.png",
        "--preview", "preview.png"},
       bomb},
      {{"convert", "huge.png", "out.png"}, Refusal("huge.png", "16383 x 32767 " + OverTheLimit)},
      {{"convert", "crc.png", "out.png"}, Refusal("crc.png", "invalid chunk checksum")},
      {{"info", "--max-pixels", "5", "small.png"}, small_limit},
      {{"convert", "small.png", "out.png", "--max-pixels=5"}, small_limit},
      {{"compose", "small.png", "small.png", "-o", "out.png", "--max-pixels", "5"}, small_limit},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult run = RunFoot(c.args, Dir());
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
    EXPECT_EQ(FilesIn(Dir()), inputs_);
  }
}

TEST_F(PngHostileProgram, AnImageAtTheLimitIsRead) {
  for (const char* command : {"convert", "compose"}) {
    SCOPED_TRACE(command);
    const std::vector<std::string> args =
        std::string(command) == "convert"
            ? std::vector<std::string>{"convert", "small.png", "out.f", "--max-pixels", "6"}
            : std::vector<std::string>{"compose", "small.png",    "small.png", "-o",
                                       "out.f",   "--max-pixels", "6"};
    const RunResult run = RunFoot(args, Dir());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(foot::test::ReadFile(File("out.f")).size(), 24u + Width * Height * 4);
  }
  const RunResult info = RunFoot({"info", "--max-pixels", "6", "small.png"}, Dir());
  EXPECT_EQ(info.status, 0);
  EXPECT_EQ(info.out, "small.png: PNG 3 x 2, 8-bit RGBA\n");
}

// With little memory the reason is still the file's real fault; with the limit raised
// past what memory allows, the failed allocation names the file; info decodes nothing.
TEST_F(PngHostileProgram, UnderAnAddressSpaceLimitTheRealReasonShows) {
  if (test::SanitizerReservesAddressSpace()) {
    GTEST_SKIP() << "the sanitizers' runtime does not start under an address-space limit";
  }
  RunOptions little_memory;
  little_memory.address_space_limit = 256ll << 20;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string out, err;
  } cases[] = {
      {{"convert", "bomb.png", "out.png"},
       1,
       "",
       Refusal("bomb.png", "20000 x 20000 " + OverTheLimit)},
      {{"convert", "huge.png", "out.png"},
       1,
       "",
       Refusal("huge.png", "16383 x 32767 " + OverTheLimit)},
      {{"convert", "bomb.png", "out.png", "--max-pixels", "400000000"},
       1,
       "",
       Refusal("bomb.png", "out of memory")},
      {{"compose", "huge.png", "small.png", "-o", "out.png", "--max-pixels", "600000000"},
       1,
       "",
       Refusal("huge.png", "IDAT stream too short")},
      {{"convert", "small.png", "out.f"}, 0, "", ""},
      // info reads a PNG's headers only, so the bomb is described in little memory.
      {{"info", "bomb.png", "--max-pixels", "400000000"},
       0,
       "bomb.png: PNG 20000 x 20000, 1-bit greyscale\n",
       ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult run = RunFoot(c.args, Dir(), little_memory);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, c.out);
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace foot::cli
