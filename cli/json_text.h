// JSON text for foot's machine-readable output.
#pragma once

#include <string>
#include <string_view>

namespace foot::cli {

// True when Bytes is well-formed UTF-8 (no overlong forms, surrogates or code points
// past U+10FFFF).
bool IsUtf8(std::string_view bytes);

// Bytes as a JSON string, quotes included: UTF-8 kept as it is, quotes, backslashes and
// control characters escaped, and each byte that is not part of well-formed UTF-8 given
// as U+FFFD (so the result is valid JSON for any bytes, a file name included).
std::string JsonString(std::string_view bytes);

// Bytes as lower-case hexadecimal, two digits a byte.
std::string HexBytes(std::string_view bytes);

}  // namespace foot::cli
