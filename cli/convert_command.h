// foot convert: an image from one of the three formats to another.
#pragma once

#include <ostream>

#include "arguments.h"

namespace foot::cli {

// Returns 0, or 1 with the reason on err.
int RunConvert(const ConvertOptions& options, std::ostream& err);

}  // namespace foot::cli
