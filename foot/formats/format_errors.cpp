#include "foot/formats/format_errors_p.h"

#include "foot/support/exception.h"

namespace foot::formats {

// Raised as the library raises its errors: each refusal is a log entry where the program
// keeps a log (foot keeps one only with FOOT_LOG=1), so that a refused input or output
// can be traced later like any other failure.
void RefuseRead(const std::string& file_name, const std::string& reason) {
  RaiseError("Cannot read \"" + file_name + "\": " + reason + ".", "ReadImage", nullptr, false);
}

void RefuseWrite(const std::string& file_name, const std::string& reason) {
  RaiseError("Cannot write \"" + file_name + "\": " + reason + ".", "WriteImage", nullptr, false);
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace foot::formats
