/*
 * Formats the library's exceptions into log entries and raises them. RaiseError logs a raise entry
 * before it throws. LogCaught rethrows the error being handled to log it as a catch entry, first
 * wrapping standard and unknown errors into an Exception.
 */
#include "foot/support/exception.h"

#include <exception>

#include "foot/support/log.h"
#include "foot/support/sections.h"

namespace foot {

namespace {

// The texts are the log's long-standing forms, blanks and spelling included.
std::string DescribeException(const Exception* e, const std::string& prefix) {
  if (e == nullptr) return prefix + ": No exception object avaible." + LineBreak + LineBreak;
  const std::string reason = e->Reason.empty() ? "" : " Reason: " + e->Reason + ".";
  if (e->Raiser != nullptr) {
    return prefix + " with message \"" + e->Message + " \" by raiser " + e->Raiser->ClassName() +
           " at location \"" + e->Location + "\"." + reason + LineBreak + LineBreak;
  }
  // Without a raiser, e.g. Message "X", Location "A.B" and no Reason give: prefix with message "X"
  // by raiser N/A at location "A.B ". followed by two line breaks.
  return prefix + " with message \"" + e->Message + "\" by raiser N/A at location \"" +
         e->Location + " \"." + reason + LineBreak + LineBreak;
}

}  // namespace

void LogException(const Exception* e, const std::string& prefix, std::string& text) {
  platform::SectionGuard guard(ReportSection);
  text = DescribeException(e, prefix);
  LogStream.Write(text);
}

void LogCaught(const std::string& location) noexcept {
  try {
    std::string text;
    try {
      // Rethrows the exception being handled to sort it by type; with none being handled, the
      // language calls std::terminate.
      throw;
    } catch (const Exception& e) {
      LogException(&e, CatchPrefix, text);
    } catch (const std::exception& e) {
      const Exception wrapped(e.what(), location, nullptr, false);
      LogException(&wrapped, CatchPrefix, text);
    } catch (...) {
      const Exception unknown("Unknown error.", location, nullptr, false);
      LogException(&unknown, CatchPrefix, text);
    }
  } catch (...) {
    // Not even the log entry could be made (no memory): there is nothing left to do.
  }
}

void RaiseError(const std::string& message, const std::string& location, const TObject* raiser,
                bool fatal, const std::string& reason) {
  Exception e(message, location, raiser, fatal);
  e.Reason = reason;
  std::string entry;
  LogException(&e, RaisePrefix, entry);
  throw e;
}

}  // namespace foot
