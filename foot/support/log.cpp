#include "foot/support/log.h"

#include <cstdlib>

#include "foot/support/sections.h"

namespace foot {

platform::LogFile LogStream;

std::string DefaultLogPath() {
  const char* state = std::getenv("XDG_STATE_HOME");
  std::string base;
  if (state != nullptr && state[0] == '/') {
    base = state;
  } else {
    const char* home = std::getenv("HOME");
    base = std::string(home != nullptr ? home : "") + "/.local/state";
  }
  return base + "/footprep/foot.log";
}

bool OpenLog(const std::string& path) {
  platform::SectionGuard guard(ReportSection);
  return LogStream.Open(path.empty() ? DefaultLogPath() : path);
}

void CloseLog() {
  platform::SectionGuard guard(ReportSection);
  LogStream.Close();
}

}  // namespace foot
