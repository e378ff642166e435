// What a picture's metadata may hold, taken as any bytes: the first byte chooses.
//  - Even: EXIF data. Its orientation must be 1 to 8, and the picture turned that way and
//    back must be the picture again.
//  - Odd: an ICC profile. Converting a small picture with it either gives up (the colours
//    stay as they were) or converts every pixel and leaves its alpha alone.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foot/formats/colour_profile_p.h"
#include "foot/formats/exif_orientation_p.h"
#include "foot/formats/orient_pixels_p.h"

namespace {

// The orientation that undoes Orientation: the quarter turns (6 and 8) undo each other,
// every other one undoes itself.
int32_t Undoing(int32_t orientation) {
  return orientation == 6 ? 8 : orientation == 8 ? 6 : orientation;
}

void CheckExif(const uint8_t* data, std::size_t size) {
  const std::vector<uint8_t> exif(data, data + size);
  const int32_t orientation = foot::formats::ExifOrientation(exif);
  if (orientation < 1 || orientation > 8) std::abort();
  // A picture of a size the data choose, its pixels numbered.
  const int32_t width = size > 0 ? data[0] % 7 + 1 : 3;
  const int32_t height = size > 1 ? data[1] % 5 + 1 : 2;
  std::vector<uint8_t> picture(static_cast<std::size_t>(width * height) * 4);
  for (std::size_t i = 0; i < picture.size(); ++i)
    picture[i] = static_cast<uint8_t>(i * 7 + 1);
  std::vector<uint8_t> turned(picture.size()), back(picture.size());
  foot::formats::OrientPixels(picture.data(), width, height, orientation, turned.data());
  const bool swaps = foot::formats::SwapsSides(orientation);
  foot::formats::OrientPixels(turned.data(), swaps ? height : width, swaps ? width : height,
                              Undoing(orientation), back.data());
  if (back != picture) std::abort();
}

void CheckProfile(const uint8_t* data, std::size_t size) {
  foot::DecodedImage decoded;
  decoded.width = 5;
  decoded.height = 3;
  decoded.icc_profile.assign(data, data + size);
  std::vector<uint8_t> pixels(5 * 3 * 4);
  for (std::size_t i = 0; i < pixels.size(); ++i)
    pixels[i] = static_cast<uint8_t>(i * 37 + 11);
  const std::vector<uint8_t> before = pixels;
  foot::formats::ApplyColourProfile(decoded, pixels.data(), foot::formats::StoredColours::Rgb,
                                    false, "fuzz.png");
  // Alpha is never touched; a profile given up on leaves every colour too.
  for (std::size_t i = 3; i < pixels.size(); i += 4) {
    if (pixels[i] != before[i]) std::abort();
  }
  if (!decoded.warnings.empty() && pixels != before) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  if (size == 0 || size > (1u << 20)) return 0;
  if (data[0] % 2 == 0) {
    CheckExif(data + 1, size - 1);
  } else {
    CheckProfile(data + 1, size - 1);
  }
  return 0;
}
