// foot info: what each image file holds, or why it is refused.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "arguments.h"

namespace foot::cli {

// One line describing the file; throws the library's Exception or CliError for a file
// that cannot be read. The whole file is read, so a file described is one that loads.
std::string DescribeImageFile(const std::string& file_name, uint64_t max_pixels);

// Describes each file on Out and each failure on Err. Returns 0, or 1 when any failed.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace foot::cli
