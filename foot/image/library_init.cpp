/*
 * Starts and stops the library: the log and report host come up before the image managers and go
 * down after them. A failure inside InitFoot or DoneFoot is reported and does not propagate.
 */
#include "foot/image/library_init.h"

#include "foot/image/blend/kernel_dispatch.h"
#include "foot/image/blend/mul_table.h"
#include "foot/image/foot_manager.h"
#include "foot/support/failure_report.h"
#include "foot/support/log.h"

namespace foot {

void InitFoot() {
  try {
    FootManager = new TFootManager();
    FontManager = new TFontManager();
    CreateMulTable();
    InstallFastKernels();
  } catch (...) {
    // Managers made before a throw stay assigned, and InitLibrary carries on as if start had
    // succeeded.
    ReportFailure("Foot initialization");
  }
}

void DoneFoot() {
  try {
    FreeMulTable();
    delete FontManager;
    FontManager = nullptr;
    delete FootManager;
    FootManager = nullptr;
  } catch (...) {
    ReportFailure("Foot finalization");
  }
}

void InitLibrary(LibraryOptions options) {
  if (options.open_log) {
    OpenLog(options.log_path, options.log_fallback);
  } else {
    // With no log file opened, only the destination of entries is set.
    LogStream.SetFallback(options.log_fallback);
  }
  InstallReportHost(std::move(options.report_host));
  InitFoot();
}

void DoneLibrary() {
  // Teardown runs in the reverse order of InitLibrary.
  DoneFoot();
  RemoveReportHost();
  CloseLog();
}

}  // namespace foot
