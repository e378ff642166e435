// The failure report: called from inside a handler that has caught an error it cannot
// deal with, it logs the error, puts a report into the report window and holds the
// calling thread until the window's side lets it go.
//
// Thread safety: ReportFailure may be called on any thread; reports are made one at a
// time inside ReportSection. InstallReportHost and RemoveReportHost may be called on any
// thread, but not while a report is being shown.
#pragma once

#include <atomic>
#include <memory>
#include <string>

#include "foot/platform/win32/report_window.h"

namespace foot {

class TAThreadManager;

// The thread registry, or null while none exists.
extern TAThreadManager* ThreadManager;

// True while a report holds its thread; the report window's side sets it back to false.
extern std::atomic<bool> ReportWaiting;
// The Fatal flag of the last report's exception (or the lock state, with a registry).
extern std::atomic<bool> ReportFatal;

// Reports the exception being handled. catch_location names the catching routine.
void ReportFailure(const std::string& catch_location);

// The closing line of a report made without a thread registry.
inline constexpr const char* NoRegistryText =
    "Exception raised before ThreadManager could be created. No debug info avaible.";

// Makes the report window with the given host (the standard-error host when null),
// replacing the one before. Must not run while a report is being shown.
void InstallReportHost(std::unique_ptr<platform::ReportHost> host);
// Closes the report window.
void RemoveReportHost();

}  // namespace foot
