// Builds image files in memory for the tests: pixels in, file bytes out.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "foot/image/foot_object.h"

namespace foot::test {

// The bit-field masks that describe 32-bit pixels of blue, green, red and alpha bytes.
inline constexpr uint32_t RedMask = 0x00FF0000u;
inline constexpr uint32_t GreenMask = 0x0000FF00u;
inline constexpr uint32_t BlueMask = 0x000000FFu;
inline constexpr uint32_t AlphaMask = 0xFF000000u;
// biCompression values.
inline constexpr uint32_t BiRle8 = 1;
inline constexpr uint32_t BiRle4 = 2;
inline constexpr uint32_t BiBitFields = 3;
inline constexpr uint32_t BiJpeg = 4;
inline constexpr uint32_t BiPng = 5;
inline constexpr uint32_t BiAlphaBitFields = 6;

// A BMP file. Pixels are given top row first, bits / 8 bytes each, unpadded; the builder
// lays the rows out bottom-up or top-down with each row padded to 4 bytes.
struct BmpRecipe {
  int32_t width = 0;
  int32_t height = 0;  // without sign; top_down gives the sign in the file
  bool top_down = false;
  uint16_t bits = 24;
  std::vector<uint8_t> pixels;
  uint32_t info_size = 40;     // 108 and 124 make the longer headers (zero-filled)
  bool drop_last_pad = false;  // leaves out the padding after the last row in the file
  uint32_t compression = 0;    // biCompression as it stands; the pixels are laid out raw
  // Colour masks in file order (red, green, blue, then alpha if given), written from file
  // offset 54 on: inside a long enough information header, else after it, where they
  // push the pixels back.
  std::vector<uint32_t> masks = {};
  bool image_size_field = true;  // false leaves biSizeImage 0, as BI_RGB files may
};
std::vector<uint8_t> BuildBmp(const BmpRecipe& layout);

// A BMP whose header fields are given as they stand, followed by tail bytes of zero.
std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height, uint16_t bits, std::size_t tail);

// A ".f" file with the five size fields as given, the slot value and the pixel bytes.
std::vector<uint8_t> BuildFootFile(int32_t width, int32_t height, int32_t pixel_count,
                                   int32_t byte_size, int32_t line_size, uint32_t slot,
                                   const std::vector<uint8_t>& pixels);

// Pixels numbered so that every byte of a small picture differs: byte k is seed + k.
std::vector<uint8_t> CountingBytes(std::size_t count, uint8_t seed);

// The image's pixel block as bytes (empty without a block).
std::vector<uint8_t> PixelsOf(const TFoot& image);
// A new width x height image holding pixels (4 bytes each, top row first).
std::unique_ptr<TFoot> MakeImage(int32_t width, int32_t height, const std::vector<uint8_t>& pixels);
// 24-bit pixels widened with alpha 255.
std::vector<uint8_t> WithOpaqueAlpha(const std::vector<uint8_t>& pixels24);

// Overwrites a little-endian field of a built file.
void PatchLE16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value);
void PatchLE32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value);
// A copy of bytes with the field at offset set to value.
std::vector<uint8_t> WithLE16(std::vector<uint8_t> bytes, std::size_t offset, uint16_t value);
std::vector<uint8_t> WithLE32(std::vector<uint8_t> bytes, std::size_t offset, uint32_t value);

uint32_t ReadLE32(const std::vector<uint8_t>& bytes, std::size_t offset);

}  // namespace foot::test
