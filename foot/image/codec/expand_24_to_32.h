// Widening 3-byte file pixels to the image's 4-byte pixels.
#pragma once

#include <cstdint>

namespace foot {

// Widens count packed blue-green-red pixels at the start of a block into count
// blue-green-red-alpha pixels filling it, in place, alpha 255. dest_last is the last byte
// of the 4-byte area, source_last the last byte of the 3-byte area. Works from the last
// pixel to the first, so no source byte is overwritten before it is read.
void Expand24To32(uint8_t* dest_last, const uint8_t* source_last, int32_t count);

}  // namespace foot
