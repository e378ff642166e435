// The messages of the formats layer's failures: every one names the file.
#pragma once

#include <cstdint>
#include <string>

namespace foot::formats {

// Throws Exception: Cannot read "<file>": <reason>.
[[noreturn]] void RefuseRead(const std::string& file_name, const std::string& reason);
// Throws Exception: Cannot write "<file>": <reason>.
[[noreturn]] void RefuseWrite(const std::string& file_name, const std::string& reason);

// "640 x 480".
std::string SizeText(int64_t width, int64_t height);

}  // namespace foot::formats
