// Helpers shared by the suites: the started library with a log file of the suite's own
// and a report host that keeps what it was shown, temporary folders, and log reading.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "foot/image/geometry.h"
#include "foot/platform/win32/report_window.h"

namespace foot {

// How GoogleTest prints points and rectangles in failure messages.
inline void PrintTo(const TRect& r, std::ostream* out) {
  *out << "(" << r.Left << ", " << r.Top << ", " << r.Right << ", " << r.Bottom << ")";
}
inline void PrintTo(const TPoint& p, std::ostream* out) {
  *out << "(" << p.X << ", " << p.Y << ")";
}

}  // namespace foot

namespace foot::test {

// What the failure report put into the report window, in order of arrival.
struct ShownReport {
  std::string message;  // the catch line
  std::string text;     // the full report
};

// Records every report; dismisses it at once unless HoldReports is set, in which case
// the test calls ReleaseReport.
class RecordingReportHost : public platform::ReportHost {
 public:
  void SetMessageText(const std::string& line) override;
  void SetReportText(const std::string& text) override;
  void Show(const std::function<void()>& dismiss) override;
};

std::vector<ShownReport> Reports();
void ClearReports();
void HoldReports(bool hold);
// Lets a held report go; false when none is shown.
bool ReleaseReport();

// The log file of the test run.
const std::string& LogPath();
// Everything written to the log since the last call (or since the start).
std::string TakeLog();

// The names of the entries of Folder, sorted.
std::vector<std::string> NamesIn(const std::filesystem::path& folder);

// A fresh empty folder, removed with its contents when the object goes.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  const std::filesystem::path& Path() const { return path_; }
  std::string File(const std::string& name) const { return (path_ / name).string(); }

 private:
  std::filesystem::path path_;
};

// An address as the failure report shows it: upper-case hexadecimal, every digit of the
// pointer, made without the library's own routine.
std::string AddressText(const void* p);

// Writes or reads a whole file.
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);
std::vector<uint8_t> ReadFile(const std::string& path);

// Sets (or, for null, removes) an environment variable until the object goes, then puts
// back what was there.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const char* value);
  ~ScopedEnv();
  ScopedEnv(const ScopedEnv&) = delete;
  ScopedEnv& operator=(const ScopedEnv&) = delete;

 private:
  std::string name_;
  std::optional<std::string> old_;
};

}  // namespace foot::test
