// foot's batches commit the outputs their jobs hand over in groups; any other save a job
// makes is in place when it returns, whatever thread the job runs on.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "batch_runner.h"
#include "cli_test_support.h"
#include "foot/support/commit_group.h"
#include "foot/support/replace_file_stream.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

TEST(BatchRunner, ASaveInAJobIsInPlaceWhenItReturns) {
  foot::test::TempDir dir;
  const std::vector<std::string> names = {"a", "b", "c", "d", "e", "f"};
  std::vector<char> in_place(names.size(), 0);
  BatchSettings settings;
  settings.jobs = 3;
  std::ostringstream out;
  std::ostringstream err;
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup&) {
        const std::string file = dir.File(names[i] + ".f");
        {
          TAReplaceFileStream stream(file);
          stream.WriteBuffer(names[i].data(), static_cast<int32_t>(names[i].size()));
          stream.Commit();
        }
        in_place[i] = fs::exists(file) && foot::test::ReadFile(file) == Bytes(names[i]);
        return JobReport{};
      },
      settings, out, err);
  EXPECT_EQ(result.failed, 0u);
  EXPECT_EQ(err.str(), "");
  for (std::size_t i = 0; i < names.size(); ++i)
    EXPECT_TRUE(in_place[i]) << names[i] << " was not in place when its Commit returned";
}

// What a job hands to the batch's group waits for the group; the batch commits it.
TEST(BatchRunner, TheGroupCommitsWhatTheJobsHandOver) {
  foot::test::TempDir dir;
  const std::vector<std::string> names = {"a", "b", "c", "d"};
  std::vector<char> waiting(names.size(), 0);
  BatchSettings settings;
  settings.jobs = 2;
  std::ostringstream out;
  std::ostringstream err;
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup& group) {
        const std::string file = dir.File(names[i] + ".f");
        TAReplaceFileStream stream(file);
        stream.WriteBuffer(names[i].data(), static_cast<int32_t>(names[i].size()));
        stream.HandOver(group, i);
        waiting[i] = !fs::exists(file);
        return JobReport{};
      },
      settings, out, err);
  EXPECT_EQ(result.failed, 0u);
  EXPECT_EQ(err.str(), "");
  for (std::size_t i = 0; i < names.size(); ++i) {
    EXPECT_TRUE(waiting[i]) << names[i] << " was in place before the group committed";
    EXPECT_EQ(foot::test::ReadFile(dir.File(names[i] + ".f")), Bytes(names[i]));
  }
  EXPECT_EQ(foot::cli::test::FilesIn(dir.Path().string()),
            (std::vector<std::string>{"a.f", "b.f", "c.f", "d.f"}));
}

}  // namespace
}  // namespace foot::cli
