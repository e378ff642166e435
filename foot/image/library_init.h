// Start and stop of the library.
//
// InitLibrary readies the support library (the log, the report window) and then the image
// library (InitFoot); DoneLibrary undoes both. A failure inside InitFoot or DoneFoot is
// reported with ReportFailure and goes no further.
#pragma once

#include <memory>
#include <string>

#include "foot/platform/log_file.h"
#include "foot/platform/report_window.h"

namespace foot {

struct LibraryOptions {
  // The log file; empty means $XDG_STATE_HOME/footprep/foot.log.
  std::string log_path;
  // False opens no log file at all: entries go to log_fallback.
  bool open_log = true;
  // Where entries go when the log cannot be opened: a program that shows every failure
  // itself discards them, so that none is shown twice.
  platform::LogFile::Fallback log_fallback = platform::LogFile::Fallback::StandardError;
  // Shows failure reports; null means standard error.
  std::unique_ptr<platform::ReportHost> report_host;
};

// Creates FootManager, then FontManager, then MulTable.
void InitFoot();
// Frees MulTable, then FontManager, then FootManager.
void DoneFoot();

void InitLibrary(LibraryOptions options = {});
void DoneLibrary();

}  // namespace foot
