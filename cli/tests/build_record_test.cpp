// foot compose in a build: --skip-unchanged skips a face only when its build record still
// matches (an option changed, an input replaced with its old time kept, an output edited:
// the face is made again, byte for byte what a fresh run makes), and --report says what
// became of every face.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;
using nlohmann::json;
using test::PatternBmp;
using test::RunFoot;
using test::RunResult;

// An 8 x 8 mask whose red, green and blue differ, so that every channel gives another
// alpha, and whose top row is black (so that --trim cuts it).
std::vector<uint8_t> ShapedMask(uint8_t seed) {
  std::vector<uint8_t> pixels(8 * 8 * 3, 0);
  for (std::size_t i = 8 * 3; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 29 + seed);
  return foot::test::BuildBmp({8, 8, true, 24, pixels});
}

// Keeps a file's modification time across a change of its bytes, as `cp -p` does.
void ReplaceKeepingTime(const std::string& path, const std::vector<uint8_t>& bytes) {
  const fs::file_time_type time = fs::last_write_time(path);
  WriteFile(path, bytes);
  fs::last_write_time(path, time);
}

class BuildRecord : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(work_.File("art"));
    for (const char* stem : {"a", "b"}) {
      const auto seed = static_cast<uint8_t>(stem[0]);
      WriteFile(work_.File(std::string("art/") + stem + ".bmp"), PatternBmp(8, 8, seed));
      WriteFile(work_.File(std::string("art/") + stem + "_mask.bmp"), ShapedMask(seed));
    }
    WriteFile(work_.File("bk.bmp"), PatternBmp(40, 40, 7));
    WriteFile(work_.File("bk_old.bmp"), PatternBmp(40, 40, 8));
    fs::last_write_time(work_.File("bk_old.bmp"),
                        fs::last_write_time(work_.File("bk.bmp")) - std::chrono::hours(24));
  }
  std::vector<std::string> Args(const std::string& out, const std::vector<std::string>& more) {
    std::vector<std::string> args = {"compose",
                                     "art/a.bmp",
                                     "art/b.bmp",
                                     "--mask-pattern",
                                     "{stem}_mask.bmp",
                                     "--mask-pattern",
                                     "masks/{stem}.bmp",
                                     "-o",
                                     out,
                                     "-f",
                                     "png",
                                     "--background",
                                     "bk.bmp",
                                     "--preview",
                                     "{stem}_preview.png"};
    for (const std::string& arg : more) {
      if (arg == "--background=bk_old.bmp") {
        args[12] = "bk_old.bmp";
      } else {
        args.push_back(arg);
      }
    }
    return args;
  }
  RunResult Run(const std::vector<std::string>& args) { return RunFoot(args, work_.Path()); }
  std::vector<uint8_t> Bytes(const std::string& name) { return ReadFile(work_.File(name)); }
  TempDir work_;
};

// After each change, a --skip-unchanged re-run gives exactly what a fresh run with the same
// inputs and options gives, and does not claim to have skipped the changed face.
TEST_F(BuildRecord, ARerunIsNeverStale) {
  const struct Case {
    std::string what;
    std::vector<std::string> options;            // of the re-run
    std::function<void(const TempDir&)> change;  // of the files, after the first run
    std::string summary;                         // the re-run's standard error
  } cases[] = {
      {"nothing changed", {}, nullptr, "foot: 2 of 2 faces skipped (unchanged)\n"},
      {"another channel", {"-c", "red"}, nullptr, ""},
      {"--invert", {"--invert"}, nullptr, ""},
      {"--trim", {"--trim"}, nullptr, ""},
      {"--premultiply", {"--premultiply"}, nullptr, ""},
      {"--bleed", {"--bleed"}, nullptr, ""},
      {"--no-auto-orient", {"--no-auto-orient"}, nullptr, ""},
      {"another PNG level", {"--png-level", "1"}, nullptr, ""},
      {"--keep-profile", {"--keep-profile"}, nullptr, ""},
      {"an older background", {"--background=bk_old.bmp"}, nullptr, ""},
      {"a fallback mask replaced by the face's own, copied with an old time",
       {},
       nullptr,  // made below: the first run takes b's mask from the second pattern
       "foot: 1 of 2 faces skipped (unchanged)\n"},
      {"a face replaced with its old time kept",
       {},
       [](const TempDir& t) { ReplaceKeepingTime(t.File("art/a.bmp"), PatternBmp(8, 8, 99)); },
       "foot: 1 of 2 faces skipped (unchanged)\n"},
      {"an output deleted",
       {},
       [](const TempDir& t) { fs::remove(t.File("out/a_preview.png")); },
       "foot: 1 of 2 faces skipped (unchanged)\n"},
      {"an output edited",
       {},
       [](const TempDir& t) {
         std::vector<uint8_t> bytes = ReadFile(t.File("out/b.png"));
         bytes.back() ^= 1;
         WriteFile(t.File("out/b.png"), bytes);
       },
       "foot: 1 of 2 faces skipped (unchanged)\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work_.File("out"));
    fs::create_directories(work_.File("masks"));
    if (c.what.find("fallback") != std::string::npos) {
      // b's own mask is missing at first: the second pattern gives masks/b.bmp.
      fs::rename(work_.File("art/b_mask.bmp"), work_.File("masks/b.bmp"));
      WriteFile(work_.File("art/b_mask.bmp.keep"), ShapedMask(200));
    }
    const RunResult first = Run(Args("out", {"--skip-unchanged"}));
    ASSERT_EQ(first.status, 0) << first.err;
    if (c.change) c.change(work_);
    if (c.what.find("fallback") != std::string::npos) {
      // Then b's own mask appears, with a time older than every output.
      const std::string own = work_.File("art/b_mask.bmp");
      fs::rename(work_.File("art/b_mask.bmp.keep"), own);
      fs::last_write_time(own,
                          fs::last_write_time(work_.File("art/a.bmp")) - std::chrono::hours(1));
    }
    std::vector<std::string> rerun_options = c.options;
    rerun_options.push_back("--skip-unchanged");
    const RunResult rerun = Run(Args("out", rerun_options));
    EXPECT_EQ(rerun.status, 0) << rerun.err;
    EXPECT_EQ(rerun.err, c.summary);
    fs::remove_all(work_.File("fresh"));
    const RunResult fresh = Run(Args("fresh", c.options));
    ASSERT_EQ(fresh.status, 0) << fresh.err;
    EXPECT_EQ(rerun.out, fresh.out);
    for (const char* name : {"a.png", "a_preview.png", "b.png", "b_preview.png"}) {
      EXPECT_TRUE(Bytes(std::string("out/") + name) == Bytes(std::string("fresh/") + name))
          << name << " is not what a fresh run writes";
    }
    if (fs::exists(work_.File("masks/b.bmp"))) {
      fs::rename(work_.File("masks/b.bmp"), work_.File("art/b_mask.bmp"));
    }
    WriteFile(work_.File("art/a.bmp"), PatternBmp(8, 8, 'a'));
  }
}

// A skipped face still prints its kept box, so that a script reading the offsets gets every
// one on every run.
TEST_F(BuildRecord, SkippedFacesStillPrintTheirOffsets) {
  const RunResult first = Run(Args("out", {"--trim", "--skip-unchanged"}));
  ASSERT_EQ(first.status, 0) << first.err;
  EXPECT_EQ(first.out, "\"art/a.bmp\": x=0 y=1\n\"art/b.bmp\": x=0 y=1\n");
  const RunResult again = Run(Args("out", {"--trim", "--skip-unchanged"}));
  EXPECT_EQ(again.err, "foot: 2 of 2 faces skipped (unchanged)\n");
  EXPECT_EQ(again.out, first.out);
}

// The record is a cache: whatever is in its place, the faces are made again, no error.
TEST_F(BuildRecord, AMissingForeignOrCorruptRecordMeansRebuild) {
  const std::string record = work_.File("out/.foot-build");
  const struct {
    std::string what;
    std::string text;  // empty: the record removed
  } cases[] = {
      {"missing", ""},
      {"not JSON", "{\"foot_build_record\": 1, \"entr"},
      {"foreign", "{\"foot_build_record\": 99, \"entries\": {}}"},
      {"wrong types", "{\"foot_build_record\": 1, \"entries\": {\"a.png\": {\"recipe\": 3}}}"},
      {"binary", std::string("\x00\xff\x89PNG", 6)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(work_.File("out"));
    ASSERT_EQ(Run(Args("out", {"--skip-unchanged"})).status, 0);
    ASSERT_TRUE(fs::is_regular_file(record));
    if (c.text.empty()) {
      fs::remove(record);
    } else {
      WriteFile(record, std::vector<uint8_t>(c.text.begin(), c.text.end()));
    }
    const RunResult rerun = Run(Args("out", {"--skip-unchanged"}));
    EXPECT_EQ(rerun.status, 0);
    EXPECT_EQ(rerun.err, "");  // both made again, nothing skipped, nothing complained of
    // And the record is whole again: the next run skips both.
    EXPECT_EQ(Run(Args("out", {"--skip-unchanged"})).err,
              "foot: 2 of 2 faces skipped (unchanged)\n");
  }
}

// The record is a cache: it is put in place whole, but flushed to disk neither itself nor
// by its folder (the outputs' flushes come before it); only the outputs cost flushes.
TEST_F(BuildRecord, TheRecordCostsNoFlushToDisk) {
  test::RunOptions options;
  const std::string counts = work_.File("counts.txt");
  options.env = test::WithFaultShim({"FOOT_FAULT_COUNTS=" + counts});
  const RunResult run = RunFoot(Args("out", {}), work_.Path(), options);
  ASSERT_EQ(run.status, 0) << run.err;
  ASSERT_TRUE(fs::is_regular_file(work_.File("out/.foot-build")));
  const std::vector<uint8_t> bytes = ReadFile(counts);
  const std::string text(bytes.begin(), bytes.end());
  // Four outputs and their folder; five files put in place.
  EXPECT_NE(text.find("fsync 5\n"), std::string::npos) << text;
  EXPECT_NE(text.find("rename 5\n"), std::string::npos) << text;
}

TEST_F(BuildRecord, TheReportSaysWhatBecameOfEachFace) {
  WriteFile(work_.File("art/c.bmp"), PatternBmp(8, 8, 3));  // and no mask for it
  ASSERT_EQ(Run(Args("out", {})).status, 0);
  WriteFile(work_.File("art/b.bmp"), PatternBmp(8, 8, 4));  // b changes: made again
  std::vector<std::string> args = Args("out", {"--trim", "--skip-unchanged", "--report", "r.json"});
  args.insert(args.begin() + 3, "art/c.bmp");
  // a is made again too: --trim is new.
  const RunResult run = Run(args);
  EXPECT_EQ(run.status, 1);
  const std::vector<uint8_t> bytes = Bytes("r.json");
  const json report = json::parse(bytes.begin(), bytes.end());
  ASSERT_EQ(report["faces"].size(), 3u);
  const json& a = report["faces"][0];
  EXPECT_EQ(a["face"], "art/a.bmp");
  EXPECT_EQ(a["mask"], "art/a_mask.bmp");
  EXPECT_EQ(a["background"], "bk.bmp");
  EXPECT_EQ(a["outputs"], json({"out/a.png", "out/a_preview.png"}));
  EXPECT_EQ(a["status"], "built");
  EXPECT_EQ(a["width"], 8);
  EXPECT_EQ(a["height"], 7);
  EXPECT_EQ(a["trim"], json({{"x", 0},
                             {"y", 1},
                             {"width", 8},
                             {"height", 7},
                             {"full_width", 8},
                             {"full_height", 8}}));
  EXPECT_EQ(a["warnings"], json::array());
  EXPECT_EQ(a["error"], nullptr);
  const json& c = report["faces"][2];
  EXPECT_EQ(c["face"], "art/c.bmp");
  EXPECT_EQ(c["status"], "failed");
  EXPECT_EQ(c["error"], "Cannot read \"art/c_mask.bmp\": no such file.");
  EXPECT_FALSE(c.contains("width"));
  EXPECT_EQ(report["built"], 2);
  EXPECT_EQ(report["failed"], 1);
  EXPECT_EQ(report["skipped"], 0);
  EXPECT_EQ(report["stopped"], false);
  // Re-run: a and b are skipped, and their report still carries their boxes.
  const RunResult again = Run(args);
  EXPECT_EQ(again.status, 1);
  const std::vector<uint8_t> again_bytes = Bytes("r.json");
  const json second = json::parse(again_bytes.begin(), again_bytes.end());
  EXPECT_EQ(second["faces"][1]["status"], "skipped");
  EXPECT_EQ(second["faces"][1]["trim"], report["faces"][1]["trim"]);
  EXPECT_EQ(second["skipped"], 2);
}

}  // namespace
}  // namespace foot::cli
