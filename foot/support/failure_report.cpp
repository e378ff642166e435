#include "foot/support/failure_report.h"

#include <cstdint>
#include <exception>
#include <mutex>
#include <optional>

#include "foot/platform/win32/thread_id.h"
#include "foot/support/exception.h"
#include "foot/support/number_text.h"
#include "foot/support/registry_report.h"
#include "foot/support/sections.h"

namespace foot {

TAThreadManager* ThreadManager = nullptr;
std::atomic<bool> ReportWaiting{false};
std::atomic<bool> ReportFatal{false};

namespace {

std::mutex window_mutex;
std::unique_ptr<platform::ReportWindow> report_window;

platform::ReportWindow& Window() {
  std::lock_guard<std::mutex> lock(window_mutex);
  if (!report_window) {
    report_window = std::make_unique<platform::ReportWindow>(
        std::make_unique<platform::StderrReportHost>(), [] { ReportWaiting = false; });
  }
  return *report_window;
}

// The exception being handled, as one of the library's. A standard exception is taken
// with its text as the message and no raiser or location; anything else gives none.
std::optional<Exception> CurrentException() {
  std::exception_ptr current = std::current_exception();
  if (!current) return std::nullopt;
  try {
    std::rethrow_exception(current);
  } catch (const Exception& e) {
    return e;
  } catch (const std::exception& e) {
    return Exception(e.what(), "", nullptr, false);
  } catch (...) {
  }
  return std::nullopt;
}

std::string Quoted(const std::string& text) {
  return "\"" + text + "\"";
}

// The six lines that open every report.
std::string OpeningLines(const Exception* e, const std::string& catch_location,
                         uint32_t thread_id) {
  const TObject* raiser = e != nullptr ? e->Raiser : nullptr;
  const std::string message = e != nullptr ? e->Message : "";
  const std::string location = e != nullptr ? e->Location : "";
  std::string r;
  r += std::string("Exception class: ") + (raiser != nullptr ? raiser->ClassName() : "N/A") +
       LineBreak;
  // The whole address: cut to 32 bits it could name another object, or read as 0, the
  // value that stands for no raiser.
  r += "Exception adress: $" + UInt64ToHex(reinterpret_cast<std::uintptr_t>(raiser)) + LineBreak;
  r += "Exception message: " + Quoted(message) + LineBreak;
  r += "Exception raise location: " + Quoted(location) + LineBreak;
  r += "Exception catch location: " + Quoted(catch_location) + LineBreak;
  r += "Exception raise threadId: " + Quoted(Int64ToText(int64_t{thread_id})) + LineBreak;
  return r;
}

}  // namespace

void ReportFailure(const std::string& catch_location) {
  platform::SectionGuard report_guard(ReportSection);
  std::optional<Exception> caught = CurrentException();
  const Exception* e = caught ? &*caught : nullptr;
  ReportFatal = e != nullptr && e->Fatal;
  std::string catch_line;
  LogException(e, CatchPrefix, catch_line);

  platform::ReportWindow& window = Window();
  {
    platform::SectionGuard locks_guard(LockListSection);
    platform::SectionGuard threads_guard(ThreadListSection);
    const uint32_t thread_id = platform::GetCurrentThreadId();
    std::string report = OpeningLines(e, catch_location, thread_id);
    if (ThreadManager == nullptr) {
      report += std::string(LineBreak) + NoRegistryText;
    } else {
      report += RegistryReportSection(*ThreadManager, thread_id);
    }
    window.SetReportText(report);
  }
  window.SetMessageText(catch_line);
  // Raised before the window is asked to show itself, so that a side that lets the
  // thread go at once cannot be overtaken.
  ReportWaiting = true;
  window.ShowAsync();
  while (ReportWaiting)
    platform::Sleep(10);
}

void InstallReportHost(std::unique_ptr<platform::ReportHost> host) {
  if (!host) host = std::make_unique<platform::StderrReportHost>();
  auto window =
      std::make_unique<platform::ReportWindow>(std::move(host), [] { ReportWaiting = false; });
  std::unique_ptr<platform::ReportWindow> old;
  {
    std::lock_guard<std::mutex> lock(window_mutex);
    old = std::move(report_window);
    report_window = std::move(window);
  }
}

void RemoveReportHost() {
  std::unique_ptr<platform::ReportWindow> old;
  std::lock_guard<std::mutex> lock(window_mutex);
  old = std::move(report_window);
}

}  // namespace foot
