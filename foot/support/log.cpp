/*
 * Opens and closes the shared LogStream, each under ReportSection so that neither overlaps an
 * entry being written, and derives the default log path from XDG_STATE_HOME or HOME.
 */
#include "foot/support/log.h"

#include <cstdlib>

#include "foot/support/sections.h"

namespace foot {

platform::LogFile LogStream;

std::string DefaultLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  // A relative XDG_STATE_HOME is passed over and HOME is tried instead.
  if (state != nullptr && state[0] == '/') return std::string(state) + "/footprep/foot.log";
  const char* home = std::getenv("HOME");
  if (home != nullptr && home[0] == '/') {
    return std::string(home) + "/.local/state/footprep/foot.log";
  }
  return {};
}

bool OpenLog(const std::string& path, platform::LogFile::Fallback fallback) {
  platform::SectionGuard guard(ReportSection);
  LogStream.SetFallback(fallback);
  return LogStream.Open(path.empty() ? DefaultLogPath() : path);
}

void CloseLog() {
  platform::SectionGuard guard(ReportSection);
  LogStream.Close();
}

}  // namespace foot
