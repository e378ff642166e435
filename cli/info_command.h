// foot info: what each image file holds, or why it is refused.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "arguments.h"

namespace foot::cli {

// One line describing the file; throws the library's Exception or CliError for a file
// that cannot be read. A BMP or ".f" file is read whole, so one described is one that
// loads. A PNG's pixels are not decoded: its header and the chunks before its image data
// are read and checked, and one of more than max_pixels pixels is refused.
std::string DescribeImageFile(const std::string& file_name, uint64_t max_pixels);

// Describes each file on out and each failure on err. Returns 0, or 1 when any failed.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace foot::cli
