// BMP files written with a BITMAPV5HEADER: 32-bit pixels as bit fields with an alpha mask,
// so that other readers (Pillow, browsers, image editors) keep the alpha, which they drop
// from the 40-byte header TFoot::WriteBmp writes. Rows go bottom row first, as most BMP
// files hold them: GraphicsMagick refuses a top-down file with bit fields. The pixels go
// out as the library holds them, the colour under alpha 0 too; a 4-byte pixel needs no
// padding.
#include <algorithm>
#include <cstring>
#include <vector>

#include "foot/formats/encoders_p.h"

namespace foot::formats {

namespace {

constexpr uint32_t FileHeaderSize = 14;
constexpr uint32_t V5HeaderSize = 124;
constexpr uint32_t PixelOffset = FileHeaderSize + V5HeaderSize;

constexpr uint32_t BitFields = 3;                  // BI_BITFIELDS
constexpr uint32_t PixelsPerMetre = 2835;          // 72 dots an inch
constexpr uint32_t StandardRgbSpace = 0x73524742;  // LCS_sRGB, 'sRGB'
constexpr uint32_t IntentImages = 4;               // LCS_GM_IMAGES: perceptual

// The rows are turned over in chunks of about this many bytes, one write each.
constexpr std::size_t ChunkBytes = std::size_t{1} << 20;

void PutLE16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}

void PutLE32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (8 * i));
}

}  // namespace

void EncodeBmp(TAReplaceFileStream& stream, const PixelsOut& pixels,
               const WriteOptions& /*options*/, const std::string& /*file_name*/) {
  // The library's records hold at most 2^31 - 1 bytes, so every size fits its field.
  const auto width = static_cast<uint32_t>(pixels.width);
  const auto height = static_cast<uint32_t>(pixels.height);
  const uint32_t image_bytes = width * height * 4;
  uint8_t head[PixelOffset] = {};
  PutLE16(head, 0x4D42);  // "BM"
  PutLE32(head + 2, PixelOffset + image_bytes);
  PutLE32(head + 10, PixelOffset);
  uint8_t* info = head + FileHeaderSize;
  PutLE32(info, V5HeaderSize);
  PutLE32(info + 4, width);
  PutLE32(info + 8, height);  // positive: rows stored bottom-up
  PutLE16(info + 12, 1);      // planes
  PutLE16(info + 14, 32);     // bits a pixel
  PutLE32(info + 16, BitFields);
  PutLE32(info + 20, image_bytes);
  PutLE32(info + 24, PixelsPerMetre);
  PutLE32(info + 28, PixelsPerMetre);
  // Colours used and important (32, 36): 0. The masks of blue, green, red, alpha bytes.
  PutLE32(info + 40, 0x00FF0000);  // red
  PutLE32(info + 44, 0x0000FF00);  // green
  PutLE32(info + 48, 0x000000FF);  // blue
  PutLE32(info + 52, 0xFF000000);  // alpha
  PutLE32(info + 56, StandardRgbSpace);
  // End points and gamma (60 to 107) are unused with sRGB; then the intent, and no
  // profile (112 to 123).
  PutLE32(info + 108, IntentImages);
  stream.WriteBuffer(head, sizeof head);
  if (image_bytes == 0) return;
  const std::size_t line = std::size_t{width} * 4;
  const std::size_t rows_a_chunk = std::max<std::size_t>(1, ChunkBytes / line);
  std::vector<uint8_t> chunk(std::min<std::size_t>(rows_a_chunk, height) * line);
  for (uint32_t done = 0; done < height;) {
    const auto rows = static_cast<uint32_t>(std::min<std::size_t>(rows_a_chunk, height - done));
    for (uint32_t i = 0; i < rows; ++i) {
      const std::size_t row = height - 1 - (done + i);
      std::memcpy(chunk.data() + i * line, pixels.bits + row * line, line);
    }
    stream.WriteBuffer(chunk.data(), static_cast<int32_t>(rows * line));
    done += rows;
  }
}

}  // namespace foot::formats
