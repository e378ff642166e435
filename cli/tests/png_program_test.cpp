// The built program on hostile PNG files: every command that reads images refuses them
// with exit status 1, the file and the reason, and writes nothing.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "png_builder.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::Bytes;
using foot::test::PngChunk;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::FilesIn;
using test::RunFoot;
using test::RunOptions;
using test::RunResult;

constexpr uint32_t Width = 3;
constexpr uint32_t Height = 2;

// A small RGBA image, every byte different, in two IDAT chunks, changed by Edit.
Bytes SmallPng(const std::function<void(std::vector<PngChunk>&)>& edit) {
  const Bytes rgba = foot::test::CountingBytes(Width * Height * 4, 1);
  std::vector<PngChunk> chunks = foot::test::RgbaPngChunks(rgba, Width, Height, false, 2);
  edit(chunks);
  return foot::test::BuildPng(chunks);
}

class PngHostileProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    WriteFile(File("bomb.png"), foot::test::BombPng());
    WriteFile(File("huge.png"), foot::test::HugeHeaderPng());
    WriteFile(File("small.png"), SmallPng([](std::vector<PngChunk>&) {}));
    WriteFile(File("crc.png"), SmallPng([](std::vector<PngChunk>& chunks) {
                chunks[foot::test::LastChunk(chunks, "IDAT")].bad_crc = true;
              }));
    inputs_ = FilesIn(Dir());
  }
  std::string Dir() const { return work_.Path().string(); }
  std::string File(const std::string& name) const { return work_.File(name); }
  TempDir work_;
  std::vector<std::string> inputs_;
};

std::string Refusal(const std::string& file, const std::string& reason) {
  return "foot: Cannot read \"" + file + "\": PNG: " + reason + ".\n";
}

const std::string OverTheLimit = "is more than the limit of 268435456 pixels";

TEST_F(PngHostileProgram, EveryReadingCommandRefusesWithTheReason) {
  const std::string bomb = Refusal("bomb.png", "20000 x 20000 " + OverTheLimit);
  const std::string small_limit = Refusal("small.png", "3 x 2 is more than the limit of 5 pixels");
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
  EXPECT_EQ(info.out,
            "small.png: PNG 3 x 2; has alpha true, orientation 1, frames 1, profile none; bit "
            "depth 8, colour type RGBA, interlaced false\n");
}

// With little memory the reason is still the file's real fault; with the limit raised
// past what memory allows, the failed allocation names the file.
TEST_F(PngHostileProgram, UnderAnAddressSpaceLimitTheRealReasonShows) {
  if (test::SanitizerReservesAddressSpace()) {
    GTEST_SKIP() << "the sanitizers' runtime does not start under an address-space limit";
  }
  RunOptions little_memory;
  little_memory.address_space_limit = 256ll << 20;
  const struct {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"convert", "bomb.png", "out.png"}, 1, Refusal("bomb.png", "20000 x 20000 " + OverTheLimit)},
      {{"convert", "huge.png", "out.png"}, 1, Refusal("huge.png", "16383 x 32767 " + OverTheLimit)},
      {{"convert", "bomb.png", "out.png", "--max-pixels", "400000000"},
       1,
       Refusal("bomb.png", "out of memory")},
      {{"compose", "huge.png", "small.png", "-o", "out.png", "--max-pixels", "600000000"},
       1,
       Refusal("huge.png", "IDAT stream too short")},
      {{"convert", "small.png", "out.f"}, 0, ""},
      // info decodes the whole file (a file it describes is one that loads), so the bomb's
      // 1.6 GB of pixels do not fit in little memory either.
      {{"info", "bomb.png", "--max-pixels", "400000000"}, 1, Refusal("bomb.png", "out of memory")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[0] + " " + c.args[1]);
    const RunResult run = RunFoot(c.args, Dir(), little_memory);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, c.err);
  }
}

}  // namespace
}  // namespace foot::cli
