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

// The header from its FootHeaderSize bytes.
FootHeader ParseFootHeader(const uint8_t* bytes);

// Reads the header from the stream's position.
FootHeader ReadFootHeader(TAFileStream& stream);

// Why a file of file_length bytes with this header cannot be read ("negative size",
// "image too large", a field that disagrees with the width and height, "file shorter
// than its header declares"), or null when it can. The size is judged from the width
// and height first: for a picture too large, the other fields a writer computed in 32
// bits may have wrapped negative.
const char* FootHeaderFault(const FootHeader& header, int64_t file_length);

// Writes the header of data's pixels, slot 0, at the stream's position.
void WriteFootHeader(TAFileStream& stream, const TFootData& data);

}  // namespace foot
