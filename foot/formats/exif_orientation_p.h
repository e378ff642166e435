// The EXIF orientation of a picture: which of the eight ways its stored rows and columns
// are turned or mirrored from the way it is meant to be seen.
#pragma once

#include <cstdint>
#include <vector>

namespace foot::formats {

// The orientation tag (0x0112) of IFD0 in Exif: TIFF data with or without the
// "Exif\0\0" that a JPEG's APP1 puts before it. 1 (as stored) when there is no such tag,
// when its value is not 1 to 8, or when the data do not hold together: a broken EXIF
// block never refuses the picture. libexif reads it, without a word to its log.
int32_t ExifOrientation(const std::vector<uint8_t>& exif);

// True for the orientations (5 to 8) that turn a picture by a quarter, so that its width
// and height change places.
inline bool SwapsSides(int32_t orientation) {
  return orientation >= 5 && orientation <= 8;
}

}  // namespace foot::formats
