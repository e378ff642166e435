// The library's blue-green-red-alpha pixels and PNG's RGBA: the same four bytes with red
// and blue in each other's place, so one swap goes either way.
#pragma once

#include <cstddef>
#include <cstdint>

namespace foot::formats {

// Red and blue trade places in each of Count 4-byte pixels, from Source to Dest (which may
// be the same block).
void SwapRedBlue(uint8_t* dest, const uint8_t* source, std::size_t count);

}  // namespace foot::formats
