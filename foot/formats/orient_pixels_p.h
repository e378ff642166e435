// A picture turned or mirrored as its EXIF orientation asks, so that it is seen as meant.
#pragma once

#include <cstdint>

namespace foot::formats {

// Writes the Width x Height picture Stored (4 bytes a pixel, top row first) into Out as
// orientation (1 to 8) shows it, the same way as Pillow's ImageOps.exif_transpose: 2
// mirrors left and right, 3 turns half round, 4 mirrors top and bottom, 5 transposes, 6
// turns a quarter clockwise, 7 transverses, 8 turns a quarter anticlockwise. Out is
// Height x Width for 5 to 8, else Width x Height; the two blocks do not overlap.
void OrientPixels(const uint8_t* stored, int32_t width, int32_t height, int32_t orientation,
                  uint8_t* out);

}  // namespace foot::formats
