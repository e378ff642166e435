// Start and stop of the library.
//
// InitLibrary readies the support library (the log, the report window) and then the image
// library (InitFoot); DoneLibrary undoes both. A failure inside InitFoot or DoneFoot is
// reported with ReportFailure and goes no further.
//
// Thread safety: start and stop the library once, on one thread, while no other thread
// uses it.
#pragma once

#include <memory>
#include <string>

#include "foot/platform/files/log_file.h"
#include "foot/platform/win32/report_window.h"

namespace foot {

// How InitLibrary readies the support library.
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

// Opens the log as options say (or only sets its fallback), makes the report window with
// options' report host, then calls InitFoot.
void InitLibrary(LibraryOptions options = {});
// Calls DoneFoot, closes the report window, then closes the log.
void DoneLibrary();

}  // namespace foot
