// foot's writes under stops and interruptions: a batch stopped by a signal at a random
// moment keeps its inputs, its finished outputs and every file that is merely named like a
// temporary, and leaves no temporary; a stop ends the program even while a naming call
// hangs; an open that a signal interrupts is made again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <map>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bitmap_builder.h"
#include "cli_test_support.h"
#include "test_support.h"

extern char** environ;

namespace foot::cli {
namespace {

namespace fs = std::filesystem;
using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;
using test::FilesIn;
using test::PatternBmp;

// The built program started in Folder, its output discarded, every signal at its default;
// the caller waits for it.
pid_t StartFoot(const std::vector<std::string>& args, const std::string& folder,
                const std::vector<std::string>& env) {
  // execve takes argv[0] as the path it runs, so FOOT_CLI_PROGRAM must be a usable path; it is
  // never searched for on PATH.
  std::vector<std::string> words = {FOOT_CLI_PROGRAM};
  words.insert(words.end(), args.begin(), args.end());
  // The argument and environment arrays hold pointers into `words` and `variables`. They are all
  // built before fork, so the child only has to change its signals, descriptors and folder before
  // execve.
  std::vector<char*> argv;
  for (std::string& word : words)
    argv.push_back(word.data());
  argv.push_back(nullptr);
  // The caller's extra variables are placed ahead of every variable the test itself inherited.
  std::vector<std::string> variables(env);
  for (char** variable = environ; *variable != nullptr; ++variable)
    variables.emplace_back(*variable);
  std::vector<char*> envp;
  for (std::string& variable : variables)
    envp.push_back(variable.data());
  envp.push_back(nullptr);
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Dispositions set to ignore survive execve, and so does the signal mask. Both are reset here
    // so that the SIGINT each test sends can end the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal_number : {SIGINT, SIGTERM, SIGHUP, SIGXFSZ})
      std::signal(signal_number, SIG_DFL);
    const int null = ::open("/dev/null", O_RDWR);
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    // If chdir or execve fails, the child leaves with status 127 through _exit, which skips the
    // parent's exit handlers and stdio buffers it copied.
    if (::chdir(folder.c_str()) == 0) ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  return pid;
}

// After a timeout, status stays -1 and signal stays 0. Otherwise exactly one of them is set, by
// how the child ended.
struct Ending {
  bool timed_out = false;
  int status = -1;  // exit status, or -1
  int signal = 0;   // the signal that ended it, or 0
};

// Waits up to Seconds for Pid, then kills it.
Ending WaitFor(pid_t pid, int seconds) {
  Ending ending;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  int status = 0;
  // The child is polled once a millisecond without blocking; waitpid returns 0 while it is still
  // running.
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > give_up) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      ending.timed_out = true;
      return ending;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  if (WIFEXITED(status)) ending.status = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) ending.signal = WTERMSIG(status);
  return ending;
}

class SafeWrite : public ::testing::Test {
 protected:
  // Count sprites in faces/ with their masks; their names.
  std::vector<std::string> MakeSprites(int count, int32_t side) {
    fs::create_directories(work_.Path() / "faces");
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
      const std::string name = "s" + std::to_string(100 + i);
      WriteFile(work_.File("faces/" + name + ".bmp"),
                PatternBmp(side, side, static_cast<uint8_t>(2 * i + 1)));
      WriteFile(work_.File("faces/" + name + "_mask.bmp"),
                PatternBmp(side, side, static_cast<uint8_t>(2 * i + 2)));
      names.push_back(name);
    }
    return names;
  }
  // The arguments are "compose", each face path, then the mask pattern, two jobs, and the output
  // folder last.
  static std::vector<std::string> BatchArgs(const std::vector<std::string>& names,
                                            const std::string& out) {
    std::vector<std::string> args = {"compose"};
    for (const std::string& name : names)
      args.push_back("faces/" + name + ".bmp");
    for (const char* word : {"--mask-pattern", "{stem}_mask.bmp", "-j", "2", "-o"})
      args.push_back(word);
    args.push_back(out);
    return args;
  }
  // Every file of Folder with its bytes.
  static std::map<std::string, std::vector<uint8_t>> Contents(const std::string& folder) {
    std::map<std::string, std::vector<uint8_t>> files;
    for (const std::string& name : FilesIn(folder))
      files[name] = ReadFile(folder + "/" + name);
    return files;
  }

  TempDir work_;
};

int RunsAsked() {
  const char* runs = std::getenv("FOOT_STOP_STRESS_RUNS");
  // If the variable is unset, 100 runs are made. A value that is not a number, or one below 1,
  // becomes 1 (atoi gives 0 for "x", and max lifts both that and -5 to 1).
  return runs != nullptr ? std::max(1, std::atoi(runs)) : 100;
}

TEST_F(SafeWrite, BatchesStoppedAtRandomMomentsRemoveOnlyTheirOwnTemporaries) {
  const std::vector<std::string> names = MakeSprites(6, 24);
  const auto inputs = Contents(work_.File("faces"));
  // This undisturbed run into "ref" gives the new bytes that each output may legitimately hold
  // after a stop.
  ASSERT_EQ(test::RunFoot(BatchArgs(names, "ref"), work_.Path()).status, 0);
  const auto reference = Contents(work_.File("ref"));
  const std::vector<uint8_t> old(1000, 0x5A);
  // A batch's own length, to spread the stops over it.
  const auto started = std::chrono::steady_clock::now();
  // This run into "ref2" is only timed. Its length in microseconds bounds the random stop moments.
  WaitFor(StartFoot(BatchArgs(names, "ref2"), work_.Path(), {}), 120);
  const auto length = std::chrono::duration_cast<std::chrono::microseconds>(
                          std::chrono::steady_clock::now() - started)
                          .count();
  // The fixed seed makes the stop moments repeat each time the test is run.
  std::mt19937 random(12345);
  const int runs = RunsAsked();
  int stopped = 0;
  int wrong_removed = 0;
  int changed = 0;
  int left = 0;
  for (int run = 0; run < runs; ++run) {
    SCOPED_TRACE("run " + std::to_string(run));
    const std::string out = work_.File("out");
    // The folder is rebuilt each run, so one run's leftovers cannot pass or fail the next.
    fs::remove_all(out);
    fs::create_directories(out);
    // The old outputs, and decoys named as a temporary of each output would be.
    std::map<std::string, std::vector<uint8_t>> kept;
    for (const std::string& name : names) {
      WriteFile(out + "/" + name + ".f", old);
      // Decoy names take the form "." + name + ".f.Dec" + a three-digit number from 100 to 999.
      // For example, run 5 gives ".s100.f.Dec105".
      const std::string decoy = "." + name + ".f.Dec" + std::to_string(100 + run % 900);
      const std::vector<uint8_t> decoy_bytes(10, static_cast<uint8_t>(run));
      WriteFile(out + "/" + decoy, decoy_bytes);
      kept[decoy] = decoy_bytes;
    }
    std::vector<std::string> env = test::WithFaultShim({});
    // Over each four runs every case occurs once. Run 0 is unnamed with one stop, 1 named with one
    // stop, 2 unnamed with two stops, and 3 named with two stops.
    if (run % 2 == 1) env.push_back("FOOT_FAULT_NO_TMPFILE=1");  // named temporaries
    const pid_t pid = StartFoot(BatchArgs(names, "out"), work_.Path(), env);
    // The delay ranges from 0 to 1.25 times the timed length, so some stops land after the batch
    // would already have finished. For example, a length of 40000 µs gives up to 50000 µs.
    std::this_thread::sleep_for(std::chrono::microseconds(
        std::uniform_int_distribution<long long>(0, length + length / 4)(random)));
    ::kill(pid, SIGINT);
    // A batch finishes what it began at a first stop; in every other run a second one
    // ends it at once, wherever it is.
    if (run % 4 >= 2) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ::kill(pid, SIGINT);
    }
    const Ending ending = WaitFor(pid, 60);
    ASSERT_FALSE(ending.timed_out);
    // A clean exit counts as well: the batch may have finished before the signal, or finished its
    // work after a single stop.
    ASSERT_TRUE(ending.signal == SIGINT || ending.status == 0)
        << "status " << ending.status << ", signal " << ending.signal;
    if (ending.signal == SIGINT) ++stopped;
    const auto now = Contents(out);
    // Every decoy must still be there with its exact ten bytes.
    for (const auto& [decoy, bytes] : kept) {
      const auto found = now.find(decoy);
      if (found == now.end()) {
        ++wrong_removed;
        ADD_FAILURE() << decoy << " was removed";
      } else if (found->second != bytes) {
        ++changed;
        ADD_FAILURE() << decoy << " changed";
      }
    }
    // Each output must hold either the old 1000 bytes or exactly the reference bytes; a mix or a
    // partial file fails.
    for (const std::string& name : names) {
      const auto found = now.find(name + ".f");
      if (found == now.end()) {
        ++wrong_removed;
        ADD_FAILURE() << name << ".f was removed";
      } else if (found->second != old && found->second != reference.at(name + ".f")) {
        ++changed;
        ADD_FAILURE() << name << ".f is neither old nor new";
      }
    }
    // Any file that is neither a decoy nor an output name counts as a temporary left behind.
    for (const auto& [file, bytes] : now) {
      if (kept.count(file) == 0 && reference.count(file) == 0) {
        ++left;
        ADD_FAILURE() << file << " was left";
      }
    }
    if (Contents(work_.File("faces")) != inputs) {
      ++wrong_removed;
      ADD_FAILURE() << "an input changed";
    }
    // The loop ends after a fatal failure or more than five problems, which keeps the log short.
    if (HasFatalFailure() || wrong_removed + changed + left > 5) break;
  }
  // The summary is printed whether or not anything failed.
  std::cout << runs << " runs, " << stopped << " stopped by the signal: " << wrong_removed
            << " files wrongly removed, " << changed << " changed, " << left
            << " temporaries left\n";
  EXPECT_EQ(wrong_removed, 0);
  EXPECT_EQ(changed, 0);
  EXPECT_EQ(left, 0);
}

TEST_F(SafeWrite, AStopEndsTheProgramWhileANamingCallHangs) {
  WriteFile(work_.File("face.bmp"), PatternBmp(16, 16, 1));
  WriteFile(work_.File("mask.bmp"), PatternBmp(16, 16, 2));
  fs::create_directories(work_.Path() / "out");
  const std::vector<uint8_t> old(1000, 0x5A);
  WriteFile(work_.File("out/out.f"), old);
  // The mark's path is handed to the fault shim, which creates it once the hang has begun.
  const std::string mark = work_.File("hung");
  const pid_t pid =
      StartFoot({"compose", "face.bmp", "mask.bmp", "-o", "out/out.f"}, work_.Path(),
                test::WithFaultShim({"FOOT_FAULT_HANG=link", "FOOT_FAULT_HANG_MARK=" + mark}));
  // The hang has begun once its mark is there.
  for (int i = 0; i < 60000 && !fs::exists(mark); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  ASSERT_TRUE(fs::exists(mark)) << "the naming call never came";
  ::kill(pid, SIGINT);
  const Ending ending = WaitFor(pid, 60);
  EXPECT_FALSE(ending.timed_out) << "the stop did not end the program";
  EXPECT_EQ(ending.signal, SIGINT);
  // The stop must leave the old output untouched, with nothing beside it in the folder.
  EXPECT_EQ(ReadFile(work_.File("out/out.f")), old);
  EXPECT_EQ(FilesIn(work_.File("out")), std::vector<std::string>{"out.f"})
      << "a temporary was left";
}

TEST_F(SafeWrite, AnInterruptedOpenIsMadeAgain) {
  WriteFile(work_.File("face.bmp"), PatternBmp(16, 16, 1));
  WriteFile(work_.File("mask.bmp"), PatternBmp(16, 16, 2));
  const std::vector<std::string> args = {"compose", "face.bmp", "mask.bmp", "-o", "out.f"};
  // The reference is made without any fault, for the byte comparison below.
  ASSERT_EQ(test::RunFoot({"compose", "face.bmp", "mask.bmp", "-o", "ref.f"}, work_.Path()).status,
            0);
  // Both the unnamed and the named temporary path are checked under an open interrupted with
  // EINTR.
  for (const bool unnamed : {true, false}) {
    SCOPED_TRACE(unnamed ? "unnamed temporary" : "named temporary");
    // Removing the previous pass's output means a pass cannot succeed on a file an earlier pass
    // wrote.
    fs::remove(work_.File("out.f"));
    test::RunOptions options;
    options.env = test::WithFaultShim({"FOOT_FAULT_EINTR=open"});
    if (!unnamed) options.env.push_back("FOOT_FAULT_NO_TMPFILE=1");
    const test::RunResult run = test::RunFoot(args, work_.Path(), options);
    EXPECT_EQ(run.status, 0) << run.err;
    // Retrying the interrupted open must not print anything to standard error.
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(ReadFile(work_.File("out.f")), ReadFile(work_.File("ref.f")));
  }
}

}  // namespace
}  // namespace foot::cli
