// The header of the library's ".f" file: 24 bytes, six little-endian 32-bit fields that
// repeat the first six fields of the pixel record, the sixth (the block's address) as a
// slot that the writer sets to 0 and the reader ignores.
#pragma once

#include <cstdint>

#include "foot/image/foot_data.h"
#include "foot/support/file_stream.h"

namespace foot {

inline constexpr int32_t FootHeaderSize = 24;

// The fields as they lie in the file, unchecked.
struct FootHeader {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t PixelCount = 0;
  int32_t ByteSize = 0;
  int32_t LineSize = 0;
  uint32_t Slot = 0;
};

// Reads the header from the stream's position.
FootHeader ReadFootHeader(TAFileStream& stream);

// Writes the header of data's pixels, slot 0, at the stream's position.
void WriteFootHeader(TAFileStream& stream, const TFootData& data);

}  // namespace foot
