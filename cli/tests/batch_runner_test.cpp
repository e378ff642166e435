// foot's batches commit the outputs their jobs hand over in groups; any other save a job
// makes is in place when it returns, whatever thread the job runs on.
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <filesystem>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "batch_runner.h"
#include "batch_runner_hooks.h"
#include "cli_error.h"
#include "cli_test_support.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/commit_group.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;

std::vector<uint8_t> Bytes(const std::string& text) {
  return {text.begin(), text.end()};
}

// A folder that is not empty where the file Name is to go once handed over: its rename
// fails.
void BlockTarget(const foot::test::TempDir& dir, const std::string& name) {
  fs::create_directory(dir.File(name));
  foot::test::WriteFile(dir.File(name + "/kept"), Bytes("kept"));
}

// Each job's outcome on a line: its state, its errors, warnings and line.
std::vector<std::string> Outcomes(const BatchResult& result) {
  std::vector<std::string> lines;
  for (const JobOutcome& outcome : result.outcomes) {
    static const char* const States[] = {"not run", "done", "skipped", "failed"};
    std::string line = States[static_cast<int>(outcome.state)];
    for (const std::string& error : outcome.errors)
      line += "; error: " + error;
    for (const std::string& warning : outcome.report.warnings)
      line += "; warning: " + warning;
    if (!outcome.report.out.empty()) line += "; out: " + outcome.report.out;
    lines.push_back(line);
  }
  return lines;
}

// The batch's test hooks, set for a scope.
class ScopedHooks {
 public:
  explicit ScopedHooks(BatchHooks hooks) { TestHooks() = std::move(hooks); }
  ~ScopedHooks() { TestHooks() = BatchHooks{}; }
  ScopedHooks(const ScopedHooks&) = delete;
  ScopedHooks& operator=(const ScopedHooks&) = delete;
};

// Hands Name's bytes over to Group as the file Dir/NAME.f.
void HandOverFile(const foot::test::TempDir& dir, const std::string& name, TACommitGroup& group,
                  std::size_t tag) {
  TAReplaceFileStream stream(dir.File(name + ".f"));
  stream.WriteBuffer(name.data(), static_cast<int32_t>(name.size()));
  stream.HandOver(group, tag);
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

// Two commits at once, held in the order that once lost a failure: the first takes its jobs
// and commits the group, then waits while the second, whose list holds the same jobs,
// commits nothing and settles them; only then does the first record what failed. Where
// commits cannot overlap, the second never comes while the first is at work and the waits
// end at their bound.
class OverlappingCommits {
 public:
  void Step(BatchStep step) {
    std::unique_lock lock(mutex_);
    constexpr auto Bound = std::chrono::milliseconds(300);
    switch (step) {
      case BatchStep::ListTaken:
        if (++lists_ == 1) {
          changed_.notify_all();
          changed_.wait_for(lock, Bound, [&] { return lists_ >= 2; });
        } else {
          changed_.notify_all();
          changed_.wait_for(lock, std::chrono::seconds(30), [&] { return commits_ >= 1; });
        }
        break;
      case BatchStep::Committed:
        if (++commits_ == 1) {
          changed_.notify_all();
          changed_.wait_for(lock, Bound, [&] { return settles_ >= 1; });
        }
        break;
      case BatchStep::Settled:
        ++settles_;
        break;
      case BatchStep::JobFinished:
        break;
    }
    changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  int lists_ = 0;
  int commits_ = 0;
  int settles_ = 0;
};

// A file whose commit fails fails its job, whichever of two overlapping commits held it.
TEST(BatchRunner, AFailedCommitIsReportedWhenCommitsOverlap) {
  foot::test::TempDir dir;
  OverlappingCommits order;
  BatchHooks hooks;
  hooks.step = [&](BatchStep step) { order.Step(step); };
  hooks.group_files = 1;
  const ScopedHooks scoped(hooks);
  const std::vector<std::string> names = {"a", "b"};
  BatchSettings settings;
  settings.jobs = 2;
  std::ostringstream out;
  std::ostringstream err;
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup& group) {
        HandOverFile(dir, names[i], group, i);
        if (i == 0) BlockTarget(dir, "a.f");
        JobReport report;
        report.out = "made " + names[i];
        return report;
      },
      settings, out, err);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_EQ(err.str(), "foot: \"a\": Cannot write \"" + dir.File("a.f") + "\": Is a directory.\n");
  EXPECT_EQ(out.str(), "\"b\": made b\n");
  EXPECT_EQ(Outcomes(result),
            (std::vector<std::string>{"failed; error: Cannot write \"" + dir.File("a.f") +
                                          "\": Is a directory.; out: made a",
                                      "done; out: made b"}));
  EXPECT_EQ(foot::test::ReadFile(dir.File("b.f")), Bytes("b"));
}

// A job that fails after it handed a file over is reported once that file's commit is
// known: its own failure, then the commit's. The caller learns what became of every job.
TEST(BatchRunner, AFailedJobWaitsForTheCommitOfWhatItHandedOver) {
  foot::test::TempDir dir;
  const std::vector<std::string> names = {"a", "b", "c"};
  std::ostringstream out;
  std::ostringstream err;
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup& group) {
        JobReport report;
        report.skipped = i == 2;
        if (report.skipped) return report;
        HandOverFile(dir, names[i], group, i);
        if (i == 0) {
          BlockTarget(dir, "a.f");
          throw CliError("The preview of a failed.");
        }
        return report;
      },
      BatchSettings{}, out, err);
  EXPECT_EQ(result.failed, 1u);
  EXPECT_EQ(result.skipped, 1u);
  const std::string commit_error = "Cannot write \"" + dir.File("a.f") + "\": Is a directory.";
  EXPECT_EQ(err.str(),
            "foot: \"a\": The preview of a failed.\nfoot: \"a\": " + commit_error + "\n");
  EXPECT_EQ(Outcomes(result), (std::vector<std::string>{
                                  "failed; error: The preview of a failed.; error: " + commit_error,
                                  "done", "skipped"}));
  EXPECT_EQ(foot::test::ReadFile(dir.File("b.f")), Bytes("b"));
}

// A group is committed once it is full, or once the first job finished since the last
// commit has waited GroupWait: the jobs after them need not end first. The last job waits
// for the first one's file, which only the group puts in place.
TEST(BatchRunner, AGroupIsCommittedWhenItIsFullOrHasWaitedLongEnough) {
  constexpr std::size_t GroupFiles = 8;
  const struct {
    const char* bound;
    std::size_t jobs;
    std::size_t group_files;  // 0: as many as the descriptor limit allows
    std::chrono::milliseconds group_wait;
  } cases[] = {
      {"files", GroupFiles + 1, GroupFiles, std::chrono::hours(1)},
      {"time", 2, 0, GroupWait},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.bound);
    foot::test::TempDir dir;
    BatchHooks hooks;
    hooks.group_files = c.group_files;
    hooks.group_wait = c.group_wait;
    const ScopedHooks scoped(hooks);
    std::vector<std::string> names;
    for (std::size_t i = 0; i < c.jobs; ++i)
      names.push_back("s" + std::to_string(100 + i));
    bool first_in_place = false;
    std::ostringstream out;
    std::ostringstream err;
    const BatchResult result = RunBatch(
        names,
        [&](std::size_t i, TACommitGroup& group) {
          if (i + 1 < names.size()) {
            HandOverFile(dir, names[i], group, i);
          } else {
            const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(30);
            while (!fs::exists(dir.File(names[0] + ".f")) &&
                   std::chrono::steady_clock::now() < give_up) {
              std::this_thread::sleep_for(std::chrono::milliseconds(5));
            }
            first_in_place = fs::exists(dir.File(names[0] + ".f"));
          }
          return JobReport{};
        },
        BatchSettings{}, out, err);
    EXPECT_TRUE(first_in_place) << "the group waited for the last job";
    EXPECT_EQ(result.failed, 0u);
    EXPECT_EQ(err.str(), "");
    for (std::size_t i = 0; i + 1 < names.size(); ++i)
      EXPECT_EQ(foot::test::ReadFile(dir.File(names[i] + ".f")), Bytes(names[i])) << names[i];
  }
}

// A failure no later job could escape, as the library's stream raises it for File.
[[noreturn]] void FailWithFullDisk(const std::string& file) {
  foot::Exception full("Cannot write stream for file \"" + file + "\".", "TAFileStream.Write",
                       nullptr, false);
  full.Reason = platform::SystemErrorText(ENOSPC);
  throw full;
}

// Counts of what happened in a batch, for its jobs to wait on.
class Events {
 public:
  void Add(int& event) {
    std::lock_guard lock(mutex_);
    ++event;
    changed_.notify_all();
  }
  void WaitFor(const int& event, int count) {
    std::unique_lock lock(mutex_);
    ASSERT_TRUE(changed_.wait_for(lock, std::chrono::seconds(30), [&] { return event >= count; }))
        << "the batch never came so far";
  }

  int started = 0;
  int finished = 0;

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
};

// A failure that stops the batch stands where its job does, in the order of the jobs. The
// jobs running beside it still end: what they put in place is reported, while their
// failures of the same cause are not repeated. No job starts after the stop.
TEST(BatchRunner, AfterAStopTheJobsThatRanAreReportedInTheirOrder) {
  foot::test::TempDir dir;
  Events events;
  BatchHooks hooks;
  hooks.step = [&](BatchStep step) {
    if (step == BatchStep::JobFinished) events.Add(events.finished);
  };
  const ScopedHooks scoped(hooks);
  const std::vector<std::string> names = {"a", "b", "c", "d", "e"};
  std::vector<char> ran(names.size(), 0);
  BatchSettings settings;
  settings.jobs = 3;
  std::ostringstream out;
  std::ostringstream err;
  const BatchResult result = RunBatch(
      names,
      [&](std::size_t i, TACommitGroup& group) {
        ran[i] = 1;
        JobReport report;
        if (i == 0) {
          events.WaitFor(events.started, 2);
          FailWithFullDisk("a.f");
        }
        if (i == 1 || i == 2) {
          // Started before the stop, ended after it.
          events.Add(events.started);
          events.WaitFor(events.finished, 1);
          if (i == 2) FailWithFullDisk("c.f");
          report.warnings = {"\"b\": a warning"};
          report.out = "x=1 y=2";
        }
        HandOverFile(dir, names[i], group, i);
        return report;
      },
      settings, out, err);
  EXPECT_TRUE(result.stopped);
  EXPECT_EQ(result.failed, 2u);
  EXPECT_EQ(err.str(),
            "foot: stopped at \"a\": Cannot write \"a.f\": No space left on device.\n"
            "foot: \"b\": a warning\n");
  EXPECT_EQ(out.str(), "\"b\": x=1 y=2\n");
  EXPECT_EQ(Outcomes(result), (std::vector<std::string>{
                                  "failed; error: Cannot write \"a.f\": No space left on device.",
                                  "done; warning: \"b\": a warning; out: x=1 y=2",
                                  "failed; error: Cannot write \"c.f\": No space left on device.",
                                  "not run", "not run"}));
  EXPECT_EQ(ran, (std::vector<char>{1, 1, 1, 0, 0}));
  EXPECT_EQ(test::FilesIn(dir.Path().string()), std::vector<std::string>{"b.f"});
}

// faces/sNNN.bmp with faces/sNNN_mask.bmp for Count sprites of Side x Side, the one at
// Big (if any) of 2 x Side: the faces.
std::vector<std::string> MakeSprites(const foot::test::TempDir& work, int count, int32_t side,
                                     int big = -1) {
  fs::create_directories(work.Path() / "faces");
  std::vector<std::string> faces;
  for (int i = 0; i < count; ++i) {
    const std::string stem = "faces/s" + std::to_string(100 + i);
    const int32_t size = i == big ? 2 * side : side;
    const auto seed = static_cast<uint8_t>(2 * i);
    foot::test::WriteFile(work.File(stem + ".bmp"), test::PatternBmp(size, size, seed));
    foot::test::WriteFile(work.File(stem + "_mask.bmp"), test::PatternBmp(size, size, seed + 1));
    faces.push_back(stem + ".bmp");
  }
  return faces;
}

// The arguments of the batch of Faces into the folder Out, at Jobs.
std::vector<std::string> BatchArgs(const std::vector<std::string>& faces, const std::string& out,
                                   const std::string& jobs) {
  std::vector<std::string> args = {"compose"};
  args.insert(args.end(), faces.begin(), faces.end());
  for (const char* word : {"--mask-pattern", "{stem}_mask.bmp", "-o"})
    args.push_back(word);
  args.insert(args.end(), {out, "-j", jobs});
  return args;
}

// One output whose flush to disk fails, among more than a group holds (the descriptor
// limit makes groups of at most 46 files), at any job count.
TEST(BatchRunner, AFailedCommitFailsTheBatchAtEveryJobCount) {
  constexpr int Count = 150;
  constexpr int Big = 75;
  for (const char* jobs : {"1", "2", "8"}) {
    SCOPED_TRACE(std::string("-j ") + jobs);
    foot::test::TempDir work;
    const std::vector<std::string> args = BatchArgs(MakeSprites(work, Count, 4, Big), "out", jobs);
    test::RunOptions options;
    options.open_files_limit = 160;
    // The big sprite's .f: a 24-byte header and 8 x 8 pixels.
    options.env = test::WithFaultShim({"FOOT_FAULT_FSYNC=size:280"});
    const test::RunResult run = test::RunFoot(args, work.Path().string(), options);
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err,
              "foot: \"faces/s175.bmp\": Cannot write \"out/s175.f\": Input/output error.\n"
              "foot: 1 of 150 faces failed\n");
    std::vector<std::string> made;
    for (int i = 0; i < Count; ++i) {
      if (i != Big) made.push_back("s" + std::to_string(100 + i) + ".f");
    }
    EXPECT_EQ(test::FilesIn(work.File("out")), made);
  }
}

// A batch ended at once (a second signal) while it flushes its last group keeps what the
// groups before it put in place, each output complete, and no temporary.
TEST(BatchRunner, ABatchStoppedBySignalKeepsTheGroupsCommittedBefore) {
  foot::test::TempDir work;
  constexpr int Count = 150;
  const std::vector<std::string> faces = MakeSprites(work, Count, 4);
  ASSERT_EQ(test::RunFoot(BatchArgs(faces, "ref", "2"), work.Path().string()).status, 0);
  test::RunOptions options;
  // Groups of at most (160 - 64) / 2 - 2 x 2 = 44 files (replacement_group.h), and a stop
  // at the flush of the last output: were the batch one group, nothing would be in place.
  options.open_files_limit = 160;
  options.env = test::WithFaultShim({"FOOT_FAULT_STOP=TERMx2@fsync:" + std::to_string(Count)});
  const test::RunResult run =
      test::RunFoot(BatchArgs(faces, "out", "2"), work.Path().string(), options);
  EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status << ": " << run.err;
  std::size_t kept = 0;
  for (const std::string& file : test::FilesIn(work.File("out"))) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(work.File("ref/" + file))) << "a temporary was left";
    EXPECT_EQ(foot::test::ReadFile(work.File("out/" + file)),
              foot::test::ReadFile(work.File("ref/" + file)));
    ++kept;
  }
  EXPECT_GT(kept, 0u) << "the stop left nothing of the groups committed before it";
}

// A stop by signal in the middle of a batch (at the first group's first flush to disk):
// no face is begun after it, the faces under way are finished, every output kept is
// complete and reported, the record and the report are written, and then the signal ends
// foot. A re-run skips exactly the faces that were kept.
TEST(BatchRunner, ABatchStoppedBySignalEndsCleanly) {
  foot::test::TempDir work;
  constexpr int Count = 150;
  const std::vector<std::string> faces = MakeSprites(work, Count, 4);
  ASSERT_EQ(test::RunFoot(BatchArgs(faces, "ref", "2"), work.Path().string()).status, 0);
  test::RunOptions options;
  options.open_files_limit = 160;  // groups of at most 44 files
  options.env = test::WithFaultShim({"FOOT_FAULT_STOP=TERM@fsync:1"});
  std::vector<std::string> args = BatchArgs(faces, "out", "2");
  args.insert(args.end(), {"--report", "report.json"});
  const test::RunResult run = test::RunFoot(args, work.Path().string(), options);
  EXPECT_EQ(run.signal, SIGTERM) << "status " << run.status << ": " << run.err;
  const std::vector<std::string> kept = test::FilesIn(work.File("out"));
  ASSERT_GT(kept.size(), 0u);
  ASSERT_LT(kept.size(), static_cast<std::size_t>(Count)) << "the stop begun no fewer faces";
  for (const std::string& file : kept) {
    SCOPED_TRACE(file);
    ASSERT_TRUE(fs::exists(work.File("ref/" + file))) << "a temporary was left";
    EXPECT_TRUE(foot::test::ReadFile(work.File("out/" + file)) ==
                foot::test::ReadFile(work.File("ref/" + file)));
  }
  const std::string done = std::to_string(kept.size());
  const std::string not_begun = std::to_string(Count - kept.size());
  EXPECT_EQ(run.err, "foot: stopped by SIGTERM: " + done + " of 150 faces done or failed, " +
                         not_begun + " not begun\n");
  const std::vector<uint8_t> report = foot::test::ReadFile(work.File("report.json"));
  const std::string text(report.begin(), report.end());
  EXPECT_NE(text.find("\"built\": " + done + ","), std::string::npos) << text.substr(0, 400);
  EXPECT_NE(text.find("\"not_run\": " + not_begun + ","), std::string::npos);
  EXPECT_NE(text.find("\"stopped\": true"), std::string::npos);
  args.push_back("--skip-unchanged");
  const test::RunResult again = test::RunFoot(args, work.Path().string());
  EXPECT_EQ(again.status, 0);
  EXPECT_EQ(again.err, "foot: " + done + " of 150 faces skipped (unchanged)\n");
  EXPECT_EQ(test::FilesIn(work.File("out")).size(), static_cast<std::size_t>(Count));
}

}  // namespace
}  // namespace foot::cli
