/*
 * Runs the foot program as a child process for the tests and returns its exit status, signal and
 * captured output, with small helpers that build input bitmaps and list output folders. The
 * FootProcess constructor builds the environment and argument vectors, forks, and in the child
 * reads standard input from /dev/null, writes standard output and error to per-run files under the
 * work folder's .state, applies any resource limits, resets signals and execs. Wait polls for the
 * child, killing it past the deadline, then reads and deletes both files. The destructor kills and
 * reaps a child whose Wait was never called, and RunFoot pairs constructor and Wait for a one-shot
 * run.
 */
#include "cli_test_support.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <thread>

#include "bitmap_builder.h"
#include "test_support.h"

// The test's own environment, copied into the child's except for the names listed in removed.
extern char** environ;

namespace foot::cli::test {

namespace {

// The pointers point into the strings' buffers, so the strings must outlive them and stay
// unchanged; the trailing null ends the list as execve requires.
std::vector<char*> Pointers(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& s : strings)
    pointers.push_back(s.data());
  pointers.push_back(nullptr);
  return pointers;
}

// The text before the first '='; with no '=', find gives npos and the whole string is returned.
std::string NameOf(const std::string& assignment) {
  return assignment.substr(0, assignment.find('='));
}

}  // namespace

FootProcess::FootProcess(const std::vector<std::string>& args, const std::string& work_dir,
                         const RunOptions& options)
    : timeout_seconds_(options.timeout_seconds) {
  // Atomic so that runs started from several threads still get distinct .out and .err file names.
  static std::atomic<int> runs{0};
  const std::string state = work_dir + "/.state";
  std::filesystem::create_directories(state);
  const std::string run = state + "/run-" + std::to_string(runs++);
  out_file_ = run + ".out";
  err_file_ = run + ".err";
  std::vector<std::string> env_strings;
  // Drops the names in unset, XDG_STATE_HOME, and every name that options.env sets, so that a
  // value given in options.env replaces the inherited one.
  std::vector<std::string> removed = options.unset;
  removed.push_back("XDG_STATE_HOME");
  for (const std::string& e : options.env)
    removed.push_back(NameOf(e));
  for (char** e = environ; *e != nullptr; ++e) {
    if (std::find(removed.begin(), removed.end(), NameOf(*e)) == removed.end()) {
      env_strings.emplace_back(*e);
    }
  }
  if (std::find(options.unset.begin(), options.unset.end(), "XDG_STATE_HOME") ==
      options.unset.end()) {
    env_strings.push_back("XDG_STATE_HOME=" + state);
  }
  env_strings.insert(env_strings.end(), options.env.begin(), options.env.end());
  const std::string program = options.program.empty() ? FOOT_CLI_PROGRAM : options.program;
  std::vector<std::string> argv_strings = {program};
  argv_strings.insert(argv_strings.end(), args.begin(), args.end());
  // Built before fork so that the child needs no allocation between fork and exec.
  std::vector<char*> env = Pointers(env_strings);
  std::vector<char*> argv = Pointers(argv_strings);

  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("cannot start " + program);
  if (pid_ == 0) {
    // Only async-signal-safe calls from here to exec.
    const int in = ::open("/dev/null", O_RDONLY);
    const int out = ::open(out_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const int err = ::open(err_file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Exit status 126 marks a failure to set the child up, and 127 marks a failed exec.
    if (in < 0 || out < 0 || err < 0 || ::dup2(in, 0) < 0 || ::dup2(out, 1) < 0 ||
        ::dup2(err, 2) < 0 || ::chdir(work_dir.c_str()) != 0) {
      ::_exit(126);
    }
    // A negative limit means none; soft and hard limits are set equal, so the program cannot raise
    // its own.
    if (options.file_size_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.file_size_limit),
                         static_cast<rlim_t>(options.file_size_limit)};
      if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) ::_exit(126);
    }
    if (options.address_space_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.address_space_limit),
                         static_cast<rlim_t>(options.address_space_limit)};
      if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
    }
    if (options.open_files_limit >= 0) {
      const rlimit limit{static_cast<rlim_t>(options.open_files_limit),
                         static_cast<rlim_t>(options.open_files_limit)};
      if (::setrlimit(RLIMIT_NOFILE, &limit) != 0) ::_exit(126);
    }
    // An ignored signal would stay ignored across exec; the program must meet defaults.
    for (int signal_number = 1; signal_number < NSIG; ++signal_number)
      ::signal(signal_number, SIG_DFL);
    // Unblocks every signal, since the mask blocked in the forking thread would otherwise carry
    // over into the program.
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    ::execve(program.c_str(), argv.data(), env.data());
    ::_exit(127);
  }
}

FootProcess::~FootProcess() {
  // Killing before Wait keeps Wait from sitting out the whole timeout, and Wait reaps the child.
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    Wait();
  }
}

RunResult FootProcess::Wait() {
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds_);
  int wait_status = 0;
  for (;;) {
    const pid_t done = ::waitpid(pid_, &wait_status, WNOHANG);
    if (done == pid_) break;
    if (done < 0 && errno != EINTR) break;
    // Kills only once; the loop keeps polling until waitpid reaps the killed child.
    if (std::chrono::steady_clock::now() > deadline && !result.timed_out) {
      result.timed_out = true;
      ::kill(pid_, SIGKILL);
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  // Marks the child as reaped, so the destructor does not kill again.
  pid_ = -1;
  // A child ended by a signal reports status -1; a normal exit reports signal 0.
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  result.signal = WIFSIGNALED(wait_status) ? WTERMSIG(wait_status) : 0;
  const std::vector<uint8_t> out = foot::test::ReadFile(out_file_);
  const std::vector<uint8_t> err = foot::test::ReadFile(err_file_);
  result.out.assign(out.begin(), out.end());
  result.err.assign(err.begin(), err.end());
  std::filesystem::remove(out_file_);
  std::filesystem::remove(err_file_);
  return result;
}

RunResult RunFoot(const std::vector<std::string>& args, const std::string& work_dir,
                  const RunOptions& options) {
  return FootProcess(args, work_dir, options).Wait();
}

std::string DemoFile(const std::string& name) {
  return std::string(FOOT_DEMO_DIR) + "/" + name;
}

std::vector<uint8_t> PatternBmp(int32_t width, int32_t height, uint8_t seed) {
  foot::test::BmpRecipe layout;
  layout.width = width;
  layout.height = height;
  layout.pixels.resize(static_cast<std::size_t>(width) * height * 3);
  for (std::size_t i = 0; i < layout.pixels.size(); ++i) {
    // Seeds change every byte: for i = 3 and seed 1 the byte is 21 + 31 + 1 = 53.
    layout.pixels[i] = static_cast<uint8_t>(i * 7 + seed * 31 + (i / 3) * (i / 3));
  }
  return foot::test::BuildBmp(layout);
}

std::vector<std::string> WithFaultShim(std::vector<std::string> env) {
  env.push_back("LD_PRELOAD=" FOOT_FAULT_SHIM);
  // Lets the preloaded shim load ahead of the AddressSanitizer runtime without ASan refusing to
  // start.
  env.push_back("ASAN_OPTIONS=verify_asan_link_order=0:detect_leaks=1");
  return env;
}

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string name = entry.path().filename().string();
    // Leaves out the run state folder and the build record, so tests compare only the outputs; the
    // listing is not recursive.
    if (name != ".state" && name != ".foot-build") names.push_back(name);
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace foot::cli::test
