// The library's exception, its one raise routine and the log entry that describes it.
//
// Thread safety: an Exception is a plain value. The routines may be called on any thread:
// each log entry is written inside ReportSection.
#pragma once

#include <string>

#include "foot/support/object.h"

namespace foot {

// Derives from nothing: a handler that is to catch the library's errors catches this
// class, or everything.
class Exception {
 public:
  // An error with no Reason; RaiseError is the way the library makes one.
  Exception(std::string message, std::string location, const TObject* raiser, bool fatal)
      : Message(std::move(message)), Location(std::move(location)), Raiser(raiser), Fatal(fatal) {}

  // What went wrong ("Getitem index out of bounds.").
  std::string Message;
  // The raising operation as class name, a period and method name ("TAList.GetItem").
  std::string Location;
  // The object whose operation raised; not owned, may be null.
  const TObject* Raiser;
  // The raiser's judgement that the program cannot go on (a lock cleared by a thread that
  // does not hold it); the failure report passes it on in ReportFatal.
  bool Fatal;
  // The system's reason for a failed file operation ("No space left on device"); empty
  // when the system gave none.
  std::string Reason;
};

// Entry prefixes of the log.
inline constexpr const char* RaisePrefix = "Exception raise";
inline constexpr const char* CatchPrefix = "Exception catch";
// The line break of every library text.
inline constexpr const char* LineBreak = "\r\n";

// Builds the one-line description of e (or of its absence) behind prefix, appends it to
// the log and returns it in text. A reason from the system follows the description as
// " Reason: <text>.". Every entry ends with two line breaks.
void LogException(const Exception* e, const std::string& prefix, std::string& text);

// For a handler that must not raise (a destructor): logs the error being handled as a
// catch entry and goes on. Call it only inside a catch block.
void LogCaught(const std::string& location) noexcept;

// Logs the error and raises it as the library's Exception. Never returns.
[[noreturn]] void RaiseError(const std::string& message, const std::string& location,
                             const TObject* raiser, bool fatal, const std::string& reason = {});

}  // namespace foot
