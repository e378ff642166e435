// The library's log: one entry per raised or reported error, appended to a file.
//
// Thread safety: OpenLog, CloseLog and every entry's write take ReportSection, so any
// thread may log; LogStream is not to be used directly while other threads may log.
#pragma once

#include <string>

#include "foot/platform/files/log_file.h"

namespace foot {

// The open log. When it could not be opened, entries go to standard error.
extern platform::LogFile LogStream;

// $XDG_STATE_HOME/footprep/foot.log, or ~/.local/state/footprep/foot.log; empty when
// neither names an absolute folder (no home directory).
std::string DefaultLogPath();

// Opens the log at path (DefaultLogPath when empty), appending. False when it could not
// be opened, or there is no home directory: entries then go to fallback.
bool OpenLog(const std::string& path = {},
             platform::LogFile::Fallback fallback = platform::LogFile::Fallback::StandardError);
// Closes the log; entries go to the fallback until it is opened again.
void CloseLog();

}  // namespace foot
