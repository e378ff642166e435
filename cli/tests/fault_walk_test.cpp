// Every file operation of a write failed in turn: for each kind of call (open, read, write,
// flush, link, rename, close) and each error a machine gives, the N-th such call of a run
// fails, for N from 1 until a run makes no N-th call. Whatever fails, each target holds its
// old bytes or the complete new ones, no temporary is left, and a failed run says which
// file failed and the system's reason. An interrupted open, read or write and a short
// transfer are no failure at all: the run gives the unfaulted run's output.
//
// FOOT_FAULT_WALK names the paths walked: "all", or names such as "ComposeFoot,LibraryFoot"
// (the others are skipped). Unset, it is all in a plain build and ComposeFoot,LibraryFoot
// in a sanitizer build, where a run takes many times as long.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::FilesIn;
using test::RunFoot;
using test::RunOptions;
using test::RunResult;

// One way the system writes files.
struct WritePath {
  const char* name;
  bool library;  // the library's own SaveToFile, else foot
  bool batch;    // foot's batch of BatchSize faces, else one face
  const char* ext;
};

const WritePath WritePaths[] = {
    {"ComposeFoot", false, false, ".f"},  {"ComposeBmp", false, false, ".bmp"},
    {"ComposePng", false, false, ".png"}, {"ComposeBatch", false, true, ".f"},
    {"LibraryFoot", true, false, ".f"},   {"LibraryBmp", true, false, ".bmp"},
};

void PrintTo(const WritePath& path, std::ostream* out) {
  *out << path.name;
}

constexpr int BatchSize = 20;

// A fault asked of the N-th call of Kind, and whether the run must still succeed.
struct WalkCase {
  const char* kind;
  const char* error;  // an errno name, or HALF: the call moves half its count
  bool succeeds;
};

const WalkCase WalkCases[] = {
    {"open", "EIO", false},     {"open", "EINTR", true},   {"read", "EIO", false},
    {"read", "EINTR", true},    {"read", "HALF", true},    {"write", "EIO", false},
    {"write", "ENOSPC", false}, {"write", "EINTR", true},  {"write", "HALF", true},
    {"fsync", "EIO", false},    {"link", "EIO", false},    {"rename", "EIO", false},
    {"close", "EIO", false},    {"close", "EINTR", false},
};

// What the fault library counted in a run.
struct Counts {
  std::map<std::string, long long> calls;
  std::string failed_kind;  // empty when the asked-for call did not come
  std::string failed_path;
};

Counts ReadCounts(const std::string& file) {
  Counts counts;
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream words(line);
    std::string first;
    words >> first;
    if (first == "failed") {
      words >> counts.failed_kind;
      std::getline(words >> std::ws, counts.failed_path);
    } else {
      words >> counts.calls[first];
    }
  }
  return counts;
}

// Whether FOOT_FAULT_WALK asks for the path Name to be walked.
bool Walked(const std::string& name) {
  const char* set = std::getenv("FOOT_FAULT_WALK");
  const std::string paths = set != nullptr                          ? set
                            : test::SanitizerReservesAddressSpace() ? "ComposeFoot,LibraryFoot"
                                                                    : "all";
  if (paths == "all") return true;
  std::istringstream names(paths);
  std::string walked;
  while (std::getline(names, walked, ',')) {
    if (walked == name) return true;
  }
  return false;
}

std::string ErrorText(const std::string& error) {
  if (error == "EIO") return std::strerror(EIO);
  if (error == "ENOSPC") return std::strerror(ENOSPC);
  if (error == "EINTR") return std::strerror(EINTR);
  return {};
}

class FaultWalk : public ::testing::TestWithParam<std::tuple<WritePath, bool>> {
 protected:
  void SetUp() override {
    path_ = std::get<0>(GetParam());
    unnamed_ = std::get<1>(GetParam());
    counts_file_ = work_.File(".counts");
    if (path_.batch) {
      fs::create_directories(work_.Path() / "faces");
      for (int i = 0; i < BatchSize; ++i) {
        const std::string name = "s" + std::to_string(100 + i);
        const auto seed = static_cast<uint8_t>(2 * i);
        WriteFile(work_.File("faces/" + name + ".bmp"), test::PatternBmp(16, 16, seed));
        WriteFile(work_.File("faces/" + name + "_mask.bmp"), test::PatternBmp(16, 16, seed + 1));
        inputs_.push_back("faces/" + name + ".bmp");
        inputs_.push_back("faces/" + name + "_mask.bmp");
        targets_.push_back("out/" + name + ".f");
        args_.push_back("faces/" + name + ".bmp");
      }
      args_.insert(args_.begin(), "compose");
      for (const char* word : {"--mask-pattern", "{stem}_mask.bmp", "-j", "2", "-o", "out"})
        args_.push_back(word);
    } else if (path_.library) {
      targets_ = {std::string("out/out") + path_.ext};
      args_ = {targets_[0], log_};
    } else {
      fs::create_directories(work_.Path() / "in");
      WriteFile(work_.File("in/face.bmp"), test::PatternBmp(48, 40, 1));
      WriteFile(work_.File("in/mask.bmp"), test::PatternBmp(48, 40, 2));
      inputs_ = {"in/face.bmp", "in/mask.bmp"};
      targets_ = {std::string("out/out") + path_.ext};
      args_ = {"compose", "in/face.bmp", "in/mask.bmp", "-o", targets_[0]};
    }
  }

  // Every target holds 1000 bytes of 0x5A, and nothing else is in their folder.
  void PlaceOldOutputs() {
    fs::remove_all(work_.Path() / "out");
    fs::create_directories(work_.Path() / "out");
    for (const std::string& target : targets_)
      WriteFile(work_.File(target), old_);
    fs::remove(work_.File(log_));
    fs::remove(counts_file_);
  }

  RunResult Run(std::vector<std::string> faults) {
    RunOptions options;
    options.env = test::WithFaultShim(std::move(faults));
    options.env.push_back("FOOT_FAULT_COUNTS=" + counts_file_);
    if (!unnamed_) options.env.push_back("FOOT_FAULT_NO_TMPFILE=1");
    options.timeout_seconds = 60;
    if (path_.library) options.program = FOOT_SAVE_PROGRAM;
    return RunFoot(args_, work_.Path(), options);
  }

  // The outputs of a run without faults, and its counts.
  void MakeReference() {
    PlaceOldOutputs();
    const RunResult run = Run({});
    ASSERT_EQ(run.status, 0) << run.err;
    for (const std::string& target : targets_) {
      reference_.push_back(ReadFile(work_.File(target)));
      ASSERT_NE(reference_.back(), old_);
    }
    reference_counts_ = ReadCounts(counts_file_);
    for (const char* kind : {"open", "write", "fsync", "rename", "close"}) {
      ASSERT_GT(reference_counts_.calls[kind], 0) << kind;
    }
    ASSERT_EQ(reference_counts_.calls["read"] > 0, !path_.library);
    ASSERT_EQ(reference_counts_.calls["link"] > 0, unnamed_);
  }

  // The path a call concerned, relative to the work folder.
  std::string Relative(const std::string& path) const {
    const std::string base = fs::canonical(work_.Path()).string() + "/";
    return path.compare(0, base.size(), base) == 0 ? path.substr(base.size()) : path;
  }

  // What is wrong with a run, "" when nothing. Reason is the system's text for the fault
  // ("" when the run must succeed).
  std::string Problems(const RunResult& run, const Counts& counts, bool succeeds,
                       const std::string& reason) const {
    std::ostringstream problems;
    if (run.signal != 0 || run.timed_out) {
      problems << "ended by signal " << run.signal << (run.timed_out ? " (timed out)" : "") << "; ";
    }
    std::vector<std::string> names;
    for (const std::string& target : targets_)
      names.push_back(fs::path(target).filename().string());
    std::sort(names.begin(), names.end());
    if (FilesIn(work_.File("out")) != names) problems << "a temporary was left; ";
    bool all_new = true;
    for (std::size_t i = 0; i < targets_.size(); ++i) {
      const std::vector<uint8_t> now = ReadFile(work_.File(targets_[i]));
      if (now == reference_[i]) continue;
      all_new = false;
      if (now != old_) problems << targets_[i] << " is neither old nor new; ";
      if (run.status != 0 && path_.batch &&
          run.err.find("\"faces/" + fs::path(targets_[i]).stem().string() + ".bmp\"") ==
              std::string::npos &&
          run.err.find("foot: stopped at") == std::string::npos) {
        problems << targets_[i] << " was not written and no message says why; ";
      }
    }
    if (succeeds && (run.status != 0 || !all_new)) {
      problems << "failed where it must succeed (status " << run.status << "); ";
    }
    if (run.status == 0) {
      if (!all_new) problems << "status 0 without every output new; ";
      if (!run.err.empty()) problems << "a message on success; ";
    } else if (!reason.empty()) {
      if (run.err.find(reason) == std::string::npos) problems << "the reason is not given; ";
      const std::string concerned = Relative(counts.failed_path);
      if (concerned == "out" || concerned.compare(0, 4, "out/") == 0) {
        bool named = false;
        for (const std::string& target : targets_)
          named = named || run.err.find('"' + target + '"') != std::string::npos;
        // A batch also writes its build record beside the outputs.
        named = named || (path_.batch && run.err.find("\"out/.foot-build\"") != std::string::npos);
        if (!named) problems << "no target is named; ";
      } else if (std::find(inputs_.begin(), inputs_.end(), concerned) != inputs_.end()) {
        if (run.err.find('"' + concerned + '"') == std::string::npos) {
          problems << "the input " << concerned << " is not named; ";
        }
      } else {
        problems << "failed by a call on " << concerned << ", which is not its to fail; ";
      }
      // The library's log holds the entry, whole.
      if (path_.library && run.err.find("Cannot ") != std::string::npos) {
        const std::vector<uint8_t> log = ReadFile(work_.File(log_));
        const std::string text(log.begin(), log.end());
        if (text.find('"' + targets_[0] + '"') == std::string::npos ||
            text.find(reason) == std::string::npos) {
          problems << "the log lacks the entry; ";
        }
      }
    }
    std::string text = problems.str();
    if (!text.empty()) {
      // The first line of the messages, and how many followed.
      const std::size_t end = run.err.find('\n');
      const auto more = std::count(run.err.begin(), run.err.end(), '\n') - 1;
      text += "stderr: " + run.err.substr(0, end);
      if (more > 0) text += " (and " + std::to_string(more) + " more lines)";
    }
    return text;
  }

  WritePath path_{};
  bool unnamed_ = true;
  TempDir work_;
  std::string counts_file_;
  const std::string log_ = ".state/save.log";
  const std::vector<uint8_t> old_ = std::vector<uint8_t>(1000, 0x5A);
  std::vector<std::string> args_;
  std::vector<std::string> inputs_;
  std::vector<std::string> targets_;
  std::vector<std::vector<uint8_t>> reference_;
  Counts reference_counts_;
};

TEST_P(FaultWalk, EveryCallFailedInTurn) {
  if (!Walked(path_.name)) GTEST_SKIP() << "FOOT_FAULT_WALK leaves out " << path_.name;
  ASSERT_NO_FATAL_FAILURE(MakeReference());
  std::vector<std::string> problems;
  long long runs = 0;
  for (const WalkCase& c : WalkCases) {
    const long long most = 4 * reference_counts_.calls[c.kind] + 20;
    for (long long n = 1;; ++n) {
      const std::string fault = std::string(c.kind) + ":" + std::to_string(n) + ":" + c.error;
      if (n > most) {
        problems.push_back(fault + ": the walk does not end");
        break;
      }
      PlaceOldOutputs();
      const RunResult run = Run({"FOOT_FAULT_FAIL=" + fault});
      ++runs;
      const Counts counts = ReadCounts(counts_file_);
      if (counts.calls.empty()) {
        problems.push_back(fault + ": no counts (status " + std::to_string(run.status) +
                           ", signal " + std::to_string(run.signal) + "): " + run.err);
        break;
      }
      if (counts.failed_kind.empty()) break;  // the run made fewer than n such calls
      const std::string found =
          Problems(run, counts, c.succeeds, c.succeeds ? "" : ErrorText(c.error));
      if (!found.empty()) {
        problems.push_back(fault + " (" + Relative(counts.failed_path) + "): " + found);
      }
    }
  }
  // Every read or every write a few bytes at a time.
  for (const char* limit : {"read:3", "write:3"}) {
    PlaceOldOutputs();
    const RunResult run = Run({std::string("FOOT_FAULT_SHORT=") + limit});
    ++runs;
    const std::string found = Problems(run, ReadCounts(counts_file_), true, "");
    if (!found.empty()) problems.push_back(std::string("short ") + limit + ": " + found);
  }
  // A failure written to the log a few bytes at a time.
  if (path_.library) {
    PlaceOldOutputs();
    const RunResult run = Run({"FOOT_FAULT_SHORT=write:3", "FOOT_FAULT_FAIL=fsync:1:EIO"});
    ++runs;
    const Counts counts = ReadCounts(counts_file_);
    const std::string found = Problems(run, counts, false, ErrorText("EIO"));
    if (!found.empty()) problems.push_back("short write:3 and fsync:1:EIO: " + found);
    if (run.status == 0) problems.push_back("short write:3 and fsync:1:EIO: no failure");
  }
  std::string all;
  for (const std::string& problem : problems)
    all += problem + "\n";
  EXPECT_TRUE(problems.empty()) << problems.size() << " faulty runs of " << runs << ":\n" << all;
}

INSTANTIATE_TEST_SUITE_P(
    Paths, FaultWalk, ::testing::Combine(::testing::ValuesIn(WritePaths), ::testing::Bool()),
    [](const ::testing::TestParamInfo<std::tuple<WritePath, bool>>& param_info) {
      return std::string(std::get<0>(param_info.param).name) +
             (std::get<1>(param_info.param) ? "Unnamed" : "Named");
    });

}  // namespace
}  // namespace foot::cli
