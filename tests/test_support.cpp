/*
 * Implements the shared test helpers: a report host that records each report and either dismisses
 * it at once or keeps its dismiss callback, log reading from a remembered offset, temporary
 * folders, whole-file reads and writes, address text and scoped environment variables. The report
 * state is shared under one mutex. HoldReports(true) must be called before a report is shown for
 * it to be held. ReleaseReport then runs the kept callback once.
 */
#include "test_support.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace foot::test {

namespace {

// Guards reports, pending, hold and held_dismiss, which the library may reach from any thread.
std::mutex reports_mutex;
std::vector<ShownReport> reports;
// Filled by the Set*Text calls and reset after each Show, so one report's texts never carry over
// into the next.
ShownReport pending;
bool hold = false;
// Only one callback is kept: a second Show while holding replaces the first one.
std::function<void()> held_dismiss;

std::size_t log_read = 0;

}  // namespace

void RecordingReportHost::SetMessageText(const std::string& line) {
  std::lock_guard<std::mutex> lock(reports_mutex);
  pending.message = line;
}

void RecordingReportHost::SetReportText(const std::string& text) {
  std::lock_guard<std::mutex> lock(reports_mutex);
  pending.text = text;
}

// The callback runs with reports_mutex held, so a dismiss must not call back into these functions,
// since std::mutex is not recursive.
void RecordingReportHost::Show(const std::function<void()>& dismiss) {
  std::lock_guard<std::mutex> lock(reports_mutex);
  reports.push_back(pending);
  pending = {};
  if (hold) {
    held_dismiss = dismiss;
  } else {
    dismiss();
  }
}

std::vector<ShownReport> Reports() {
  std::lock_guard<std::mutex> lock(reports_mutex);
  return reports;
}

void ClearReports() {
  std::lock_guard<std::mutex> lock(reports_mutex);
  reports.clear();
}

void HoldReports(bool on) {
  std::lock_guard<std::mutex> lock(reports_mutex);
  hold = on;
}

bool ReleaseReport() {
  std::function<void()> dismiss;
  {
    std::lock_guard<std::mutex> lock(reports_mutex);
    // The swap empties held_dismiss under the lock and the callback runs outside it. A second call
    // then finds nothing and returns false.
    dismiss.swap(held_dismiss);
  }
  if (!dismiss) return false;
  dismiss();
  return true;
}

const std::string& LogPath() {
  // Computed once per process. The folder carries the process id, so concurrent runs keep separate
  // logs. It falls back to /tmp when TMPDIR is unset.
  static const std::string path = [] {
    const char* tmp = std::getenv("TMPDIR");
    std::filesystem::path dir = std::filesystem::path(tmp != nullptr ? tmp : "/tmp") /
                                ("foot-tests-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return (dir / "foot.log").string();
  }();
  return path;
}

std::string TakeLog() {
  std::ifstream in(LogPath(), std::ios::binary);
  std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // A log that shrank, for example after being removed and rewritten, is read again from its
  // start. Example: log_read 120 and a 200-byte log give bytes 120 to 199, and log_read becomes
  // 200.
  if (all.size() < log_read) log_read = 0;
  std::string fresh = all.substr(log_read);
  log_read = all.size();
  return fresh;
}

TempDir::TempDir() {
  // The serial keeps several folders made in one process apart. remove_all clears anything left
  // under the same name.
  static std::atomic<int> serial{0};
  path_ = std::filesystem::temp_directory_path() /
          ("foot-test-" + std::to_string(::getpid()) + "-" + std::to_string(serial++));
  std::filesystem::remove_all(path_);
  std::filesystem::create_directories(path_);
}

TempDir::~TempDir() {
  // The error_code form keeps the destructor from throwing.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::vector<std::string> NamesIn(const std::filesystem::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  // Checked after the write, since a failed open also sets the stream's fail state.
  if (!out) throw std::runtime_error("cannot write " + path);
}

std::vector<uint8_t> ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

std::string AddressText(const void* p) {
  char text[32];
  std::snprintf(text, sizeof text, "%llX",
                static_cast<unsigned long long>(reinterpret_cast<std::uintptr_t>(p)));
  return text;
}

ScopedEnv::ScopedEnv(const char* name, const char* value) : name_(name) {
  // The old value is copied before setenv, which may invalidate the pointer getenv returned.
  if (const char* old = std::getenv(name)) old_ = old;
  if (value != nullptr) {
    ::setenv(name, value, 1);
  } else {
    ::unsetenv(name);
  }
}

ScopedEnv::~ScopedEnv() {
  // A variable that did not exist before is removed again rather than left empty.
  if (old_) {
    ::setenv(name_.c_str(), old_->c_str(), 1);
  } else {
    ::unsetenv(name_.c_str());
  }
}

}  // namespace foot::test
