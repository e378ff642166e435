// The BMP file as the readers see it: the header fields they use, the validated row
// layout, and the row loop.
#pragma once

#include <cstdint>
#include <string>

#include "foot/support/file_stream.h"
#include "foot/support/object.h"

namespace foot {

inline constexpr int32_t BmpFileHeaderSize = 14;
inline constexpr int32_t BmpInfoHeaderSize = 40;
inline constexpr int32_t BmpHeadersSize = BmpFileHeaderSize + BmpInfoHeaderSize;

// biCompression values the readers accept.
inline constexpr uint32_t BmpCompressionNone = 0;       // BI_RGB
inline constexpr uint32_t BmpCompressionBitFields = 3;  // BI_BITFIELDS

struct BmpHeaders {
  uint32_t bfOffBits = 0;
  uint32_t biSize = 0;  // the information header's length
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // 0 or more: bottom-up rows; negative: top-down rows
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
};

// Reads the 14-byte file header and the 40-byte information header.
BmpHeaders ReadBmpHeaders(TAFileStream& stream);

// The rows of a checked file: Height rows of RowBytes bytes, each but possibly the last
// followed by Pad bytes, from Offset on.
struct BmpLayout {
  int32_t Width = 0;
  int32_t Height = 0;  // without its sign
  bool TopDown = false;
  int32_t PixelBytes = 0;  // 3 or 4
  int32_t RowBytes = 0;
  int32_t Pad = 0;  // 0 to 3 bytes that bring a row to a multiple of 4
  uint32_t Offset = 0;
};

// Checks, in this order, that the compression is none or bit fields, the depth is 24 or
// 32 bits, bit fields come with 32 bits, the width is not negative, the height has a
// size, Width * Height * 4 and Width * 4 fit in a signed 32-bit integer, the pixel
// offset lies neither inside the headers (bit-field masks included) nor past the end of
// the file, bit-field masks describe blue, green, red and alpha bytes, and the rows lie
// within the file (the last row's padding may be missing). Refuses the file through
// RefuseFile with Kind, Location and Raiser otherwise. Reads the masks from Stream and
// leaves its position anywhere.
BmpLayout CheckBmpLayout(const BmpHeaders& headers, TAFileStream& stream, const char* kind,
                         const std::string& file_name, const char* location, const TObject* raiser);

// Reads the rows from the stream's position into Block, the picture's top row first, at
// Stride bytes per row (at least RowBytes + Pad: a row is read with its padding), and
// hands each row to AfterRow as soon as it is in.
template <typename AfterRow>
void ReadBmpRows(TAFileStream& stream, const BmpLayout& layout, uint8_t* block, std::size_t stride,
                 AfterRow after_row) {
  for (int32_t i = 0; i < layout.Height; ++i) {
    const int32_t row = layout.TopDown ? i : layout.Height - 1 - i;
    uint8_t* p = block + static_cast<std::size_t>(row) * stride;
    // The last row's padding may be missing from the file.
    const bool last = i == layout.Height - 1;
    stream.ReadBuffer(p, last ? layout.RowBytes : layout.RowBytes + layout.Pad);
    after_row(p);
  }
}

}  // namespace foot
