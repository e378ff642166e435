// Running the built foot program in a folder, and files made for its tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace foot::cli::test {

struct RunResult {
  int status = -1;  // the exit status; -1 when the program did not exit normally
  int signal = 0;   // the signal that ended it, else 0
  bool timed_out = false;
  std::string out;
  std::string err;
};

// What a run may change about the program's surroundings.
struct RunOptions {
  std::vector<std::string> env;        // NAME=VALUE added to the environment
  std::vector<std::string> unset;      // names taken out of it
  long long file_size_limit = -1;      // RLIMIT_FSIZE in bytes; -1 for none
  long long address_space_limit = -1;  // RLIMIT_AS in bytes; -1 for none
  long long open_files_limit = -1;     // RLIMIT_NOFILE; -1 for none
  int timeout_seconds = 120;           // then the program is killed and the run timed out
  std::string program;                 // the program run instead of foot, when not empty
};

// Runs the built program with args in the folder work_dir, standard input empty and
// standard output and error captured, with its log under work_dir/.state. The program
// starts with the default handling of every signal.
RunResult RunFoot(const std::vector<std::string>& args, const std::string& work_dir,
                  const RunOptions& options = {});

// A run started now and waited for later, so that several run at once.
class FootProcess {
 public:
  FootProcess(const std::vector<std::string>& args, const std::string& work_dir,
              const RunOptions& options = {});
  ~FootProcess();
  FootProcess(const FootProcess&) = delete;
  FootProcess& operator=(const FootProcess&) = delete;
  RunResult Wait();

 private:
  int pid_ = -1;
  int timeout_seconds_;
  std::string out_file_;
  std::string err_file_;
};

// Whether the program is built with AddressSanitizer or ThreadSanitizer, whose runtime
// reserves terabytes of address space: an address-space limit then stops it at start.
constexpr bool SanitizerReservesAddressSpace() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
  return true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
  return true;
#else
  return false;
#endif
#else
  return false;
#endif
}

// Env with what loads the fault library (cli/tests/fault) into the program: its
// LD_PRELOAD, and the sanitizers' runtime told not to insist on being loaded first.
std::vector<std::string> WithFaultShim(std::vector<std::string> env);

// The demo's files.
std::string DemoFile(const std::string& name);

// A 24-bit BMP of width x height whose pixels come from seed (different seeds give
// different pictures).
std::vector<uint8_t> PatternBmp(int32_t width, int32_t height, uint8_t seed);

// The files of a folder (names only), sorted, without the programs' log folder and foot's
// build record.
std::vector<std::string> FilesIn(const std::string& folder);

}  // namespace foot::cli::test
