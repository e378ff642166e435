/*
 * Swaps bytes 0 and 2 of each pixel and copies bytes 1 and 3 unchanged.
 */
#include "foot/formats/rgba_order_p.h"

namespace foot::formats {

void SwapRedBlue(uint8_t* dest, const uint8_t* source, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    // Byte 0 is saved first because Dest may be Source, and the next line overwrites it.
    const uint8_t first = source[4 * i];
    dest[4 * i] = source[4 * i + 2];
    dest[4 * i + 1] = source[4 * i + 1];
    dest[4 * i + 2] = first;
    dest[4 * i + 3] = source[4 * i + 3];
  }
}

}  // namespace foot::formats
