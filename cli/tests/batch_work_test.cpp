// foot compose on a folder of art as users have it: masks among the faces, faces left
// out, masks found by fallback patterns, a mask channel that shows nothing, and re-runs
// that skip what has not changed.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::FilesIn;
using test::PatternBmp;
using test::RunFoot;
using test::RunResult;

class BatchWork : public ::testing::Test {
 protected:
  void Put(const std::string& name, uint8_t seed, int32_t size = 8) {
    fs::create_directories(fs::path(work_.File(name)).parent_path());
    WriteFile(work_.File(name), PatternBmp(size, size, seed));
  }
  RunResult Run(const std::vector<std::string>& args) { return RunFoot(args, work_.Path()); }
  TempDir work_;
};

TEST_F(BatchWork, MasksAmongTheFacesExcludedFacesAndFallbackPatterns) {
  Put("art/a.bmp", 1);
  Put("art/a_mask.bmp", 2);
  Put("art/b.bmp", 3);
  Put("masks/b.bmp", 4);  // b's mask, found by the second pattern
  Put("art/c.bmp", 5);
  Put("art/skip_me.bmp", 6);
  const RunResult run =
      Run({"compose", "art/a.bmp", "art/a_mask.bmp", "art/b.bmp", "art/c.bmp", "art/skip_me.bmp",
           "--mask-pattern", "{stem}_mask.bmp", "--mask-pattern", "masks/{stem}.bmp", "--exclude",
           "c.*", "--exclude", "art/skip_*", "-o", "out", "-j", "2"});
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  EXPECT_EQ(FilesIn(work_.File("out")), (std::vector<std::string>{"a.f", "b.f"}));
  // The first pattern that names no file is the one a failure names.
  Put("art/d.bmp", 7);
  const RunResult missing = Run({"compose", "art/d.bmp", "--mask-pattern", "{stem}_mask.bmp",
                                 "--mask-pattern", "masks/{stem}.bmp", "-o", "out"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(missing.err,
            "foot: \"art/d.bmp\": Cannot read \"art/d_mask.bmp\": no such file.\n"
            "foot: 1 of 1 faces failed\n");
  // Nothing left to do is a usage error, not a silent success.
  const RunResult none =
      Run({"compose", "art/c.bmp", "--mask-pattern", "{stem}_mask.bmp", "--exclude", "*.bmp"});
  EXPECT_EQ(none.status, 2);
}

TEST_F(BatchWork, AFolderOfArtIsMirroredBelowTheOutputFolder) {
  uint8_t seed = 0;
  for (const char* name : {"art/chars/idle", "art/props/idle", "art/top"}) {
    Put(std::string(name) + ".bmp", ++seed);
    Put(std::string(name) + "_mask.bmp", ++seed);
  }
  const std::vector<std::string> tree = {"compose",         "art", "--mask-pattern",
                                         "{stem}_mask.bmp", "-o",  "art/out"};
  for (int run = 0; run < 2; ++run) {  // the outputs of the first are no faces of the second
    SCOPED_TRACE(run);
    const RunResult walked = Run(tree);
    EXPECT_EQ(walked.status, 0) << walked.err;
    EXPECT_EQ(walked.err, "");
    EXPECT_EQ(FilesIn(work_.File("art/out")),
              (std::vector<std::string>{"chars", "props", "top.f"}));
    EXPECT_EQ(FilesIn(work_.File("art/out/chars")), std::vector<std::string>{"idle.f"});
    EXPECT_EQ(FilesIn(work_.File("art/out/props")), std::vector<std::string>{"idle.f"});
  }
  // Faces named one by one, their folders kept by a placeholder of -o.
  const RunResult named = Run({"compose", "art/chars/idle.bmp", "art/props/idle.bmp",
                               "--mask-pattern", "{stem}_mask.bmp", "-o", "out/{dir}"});
  EXPECT_EQ(named.status, 0) << named.err;
  EXPECT_EQ(FilesIn(work_.File("out")), std::vector<std::string>{"art"});
  EXPECT_EQ(FilesIn(work_.File("out/art/chars")), std::vector<std::string>{"idle.f"});
  EXPECT_EQ(FilesIn(work_.File("out/art/props")), std::vector<std::string>{"idle.f"});
}

// A 32-bit mask whose colour is black everywhere and whose alpha holds the shape.
std::vector<uint8_t> AlphaOnlyMask(int32_t side) {
  foot::test::BmpRecipe recipe{side, side, true, 32, {}};
  for (int32_t i = 0; i < side * side; ++i) {
    recipe.pixels.insert(recipe.pixels.end(), {0, 0, 0, static_cast<uint8_t>(i * 37)});
  }
  return foot::test::BuildBmp(recipe);
}

TEST_F(BatchWork, AChannelTheSameEverywhereIsWarnedAbout) {
  Put("face.bmp", 1);
  WriteFile(work_.File("shape.bmp"), AlphaOnlyMask(8));
  WriteFile(work_.File("black.bmp"),
            foot::test::BuildBmp({8, 8, false, 24, std::vector<uint8_t>(8 * 8 * 3, 0)}));
  const struct {
    std::string mask, channel, err;
  } cases[] = {
      {"shape.bmp", "red",
       "foot: mask \"shape.bmp\": its red channel is 0 everywhere; did you mean -c alpha?\n"},
      {"shape.bmp", "average",
       "foot: mask \"shape.bmp\": its average is 0 everywhere; did you mean -c alpha?\n"},
      {"shape.bmp", "alpha", ""},
      // Every channel is the same everywhere: no channel to suggest.
      {"black.bmp", "luma", "foot: mask \"black.bmp\": its luma is 0 everywhere\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask + " " + c.channel);
    const RunResult run = Run({"compose", "face.bmp", c.mask, "-c", c.channel, "-o", "out.png"});
    EXPECT_EQ(run.status, 0);  // a warning, not a failure
    EXPECT_EQ(run.err, c.err);
    EXPECT_TRUE(fs::is_regular_file(work_.File("out.png")));
  }
}

TEST_F(BatchWork, SkipUnchangedRedoesOnlyWhatChanged) {
  for (const char* stem : {"a", "b", "c"}) {
    Put(std::string("in/") + stem + ".bmp", static_cast<uint8_t>(stem[0]));
    Put(std::string("in/") + stem + "_mask.bmp", static_cast<uint8_t>(stem[0] + 1));
  }
  const std::vector<std::string> args = {
      "compose",         "in/a.bmp", "in/b.bmp", "in/c.bmp",        "--mask-pattern",
      "{stem}_mask.bmp", "-o",       "out",      "--skip-unchanged"};
  const RunResult first = Run(args);
  EXPECT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.err, "");
  const auto written = fs::last_write_time(work_.File("out/b.f"));
  const RunResult again = Run(args);
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "foot: 3 of 3 faces skipped (unchanged)\n");
  EXPECT_EQ(fs::last_write_time(work_.File("out/b.f")), written);
  // A mask changed after the output: that face is redone, the others skipped.
  fs::last_write_time(work_.File("in/b_mask.bmp"), written + std::chrono::seconds(5));
  const RunResult changed = Run(args);
  EXPECT_EQ(changed.status, 0);
  EXPECT_EQ(changed.err, "foot: 2 of 3 faces skipped (unchanged)\n");
  EXPECT_GT(fs::last_write_time(work_.File("out/b.f")), written);
}

// An 8 x 8 24-bit mask, white in the box (x, y, w, h) and black elsewhere.
std::vector<uint8_t> BoxMask(int32_t x, int32_t y, int32_t w, int32_t h) {
  std::vector<uint8_t> pixels(8 * 8 * 3, 0);
  for (int32_t row = y; row < y + h; ++row) {
    for (int32_t col = x; col < x + w; ++col) {
      for (int c = 0; c < 3; ++c)
        pixels[(static_cast<std::size_t>(row) * 8 + col) * 3 + c] = 255;
    }
  }
  return foot::test::BuildBmp({8, 8, true, 24, pixels});
}

TEST_F(BatchWork, TrimPrintsTheKeptBoxInTheOrderOfTheFaces) {
  Put("in/a.bmp", 1);
  Put("in/b.bmp", 2);
  WriteFile(work_.File("in/a_mask.bmp"), BoxMask(2, 4, 3, 2));
  WriteFile(work_.File("in/b_mask.bmp"), BoxMask(0, 0, 8, 1));
  const RunResult one =
      Run({"compose", "in/a.bmp", "in/a_mask.bmp", "-c", "r", "--trim", "-o", "a.f"});
  EXPECT_EQ(one.status, 0) << one.err;
  EXPECT_EQ(one.out, "x=2 y=4\n");
  const std::vector<uint8_t> file = foot::test::ReadFile(work_.File("a.f"));
  ASSERT_EQ(file.size(), 24u + 3 * 2 * 4);
  EXPECT_EQ(file[0], 3);  // width
  EXPECT_EQ(file[4], 2);  // height
  for (std::size_t at = 24 + 3; at < file.size(); at += 4)
    EXPECT_EQ(file[at], 255) << "a pixel of the box";
  const RunResult batch = Run({"compose", "in/b.bmp", "in/a.bmp", "--mask-pattern",
                               "{stem}_mask.bmp", "-c", "r", "--trim", "-o", "out", "-j", "2"});
  EXPECT_EQ(batch.status, 0) << batch.err;
  EXPECT_EQ(batch.out, "\"in/b.bmp\": x=0 y=0\n\"in/a.bmp\": x=2 y=4\n");
}

// A quote or a line break in a face's name cannot break the line a script reads.
TEST_F(BatchWork, NamesInTheLinesAreEscapedAsInJson) {
  const std::string face = "in/say \"hi\"\nnow.bmp";
  Put(face, 1);
  WriteFile(work_.File("in/say \"hi\"\nnow_mask.bmp"), BoxMask(1, 2, 3, 2));
  const RunResult run = Run({"compose", face, "in/bad.bmp", "--mask-pattern", "{stem}_mask.bmp",
                             "-c", "r", "--trim", "-o", "out"});
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.out, "\"in/say \\\"hi\\\"\\u000anow.bmp\": x=1 y=2\n");
  EXPECT_EQ(run.err,
            "foot: \"in/bad.bmp\": Cannot read \"in/bad.bmp\": no such file.\n"
            "foot: 1 of 2 faces failed\n");
}

TEST_F(BatchWork, PremultiplyScalesTheColoursOfTheOutputOnly) {
  Put("face.bmp", 9);
  WriteFile(work_.File("mask.bmp"), AlphaOnlyMask(8));
  ASSERT_EQ(Run({"compose", "face.bmp", "mask.bmp", "-c", "a", "-o", "straight.f"}).status, 0);
  ASSERT_EQ(
      Run({"compose", "face.bmp", "mask.bmp", "-c", "a", "-o", "premultiplied.f", "--premultiply"})
          .status,
      0);
  const std::vector<uint8_t> straight = foot::test::ReadFile(work_.File("straight.f"));
  const std::vector<uint8_t> premultiplied = foot::test::ReadFile(work_.File("premultiplied.f"));
  ASSERT_EQ(straight.size(), premultiplied.size());
  for (std::size_t at = 24; at < straight.size(); at += 4) {
    const unsigned a = straight[at + 3];
    for (std::size_t c = 0; c < 3; ++c)
      EXPECT_EQ(premultiplied[at + c], (straight[at + c] * a + 127) / 255) << at;
    EXPECT_EQ(premultiplied[at + 3], a);
  }
}

}  // namespace
}  // namespace foot::cli
