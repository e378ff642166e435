#include "cli_error.h"

#include <new>
#include <optional>
#include <regex>

#include "foot/support/exception.h"

namespace foot::cli {

namespace {

// The library's stream errors name the stream ("Cannot writebuffer to stream for file
// "out/a.png"."); foot's outputs are the only files it writes through them, so a user is
// told of the file: Cannot write "out/a.png": No space left on device.
std::optional<std::string> WriteFailure(const foot::Exception& e) {
  static const std::regex stream_error(R"re(^Cannot [a-z ]+ stream for file "(.*)"\.$)re");
  // After the rename: the new file is in place, its folder's entry may not be on disk.
  static const std::regex folder_error(
      R"re(^Cannot flush folder for file "(.*)" \(the new file is in place\)\.$)re");
  const std::string reason = e.Reason.empty() ? "the system gave no reason" : e.Reason;
  std::smatch match;
  if (std::regex_match(e.Message, match, folder_error)) {
    return "Cannot flush the folder of \"" + match[1].str() + "\": " + reason +
           " (the new file is in place).";
  }
  if (!std::regex_match(e.Message, match, stream_error)) return std::nullopt;
  return "Cannot write \"" + match[1].str() + "\": " + reason + ".";
}

}  // namespace

std::string DescribeFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const foot::Exception& e) {
    if (std::optional<std::string> write = WriteFailure(e)) return *write;
    return e.Reason.empty() ? e.Message : e.Message + " " + e.Reason + ".";
  } catch (const std::bad_alloc&) {
    return "Out of memory.";
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "Unknown error.";
  }
}

}  // namespace foot::cli
