#include "foot/formats/format_errors_p.h"

#include "foot/support/exception.h"

namespace foot::formats {

// The formats layer is not the store's: its refusals are thrown, not written to the log,
// so that a batch of refused inputs does not grow the log of the program that uses it.
void RefuseRead(const std::string& file_name, const std::string& reason) {
  throw Exception("Cannot read \"" + file_name + "\": " + reason + ".", "ReadImage", nullptr,
                  false);
}

void RefuseWrite(const std::string& file_name, const std::string& reason) {
  throw Exception("Cannot write \"" + file_name + "\": " + reason + ".", "WriteImage", nullptr,
                  false);
}

std::string SizeText(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

}  // namespace foot::formats
