// The two headers of a BMP file as the library reads them: the fields it uses, unchecked.
#pragma once

#include <cstdint>

#include "foot/support/file_stream.h"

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

  bool TopDown() const { return biHeight < 0; }
  // The number of rows: the height without its sign (2^31 for the smallest height).
  int64_t AbsHeight() const { return biHeight < 0 ? -int64_t{biHeight} : int64_t{biHeight}; }
};

// Reads the 14-byte file header and the 40-byte information header.
BmpHeaders ReadBmpHeaders(TAFileStream& stream);

}  // namespace foot
