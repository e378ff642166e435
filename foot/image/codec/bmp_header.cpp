/*
 * Reads the 14-byte file header and then the 40-byte information header from the stream's
 * position, decoding the used fields little-endian and leaving every check to CheckBmpLayout.
 */
#include "foot/image/codec/bmp_header.h"

#include "foot/image/codec/file_bytes_p.h"

namespace foot {

BmpHeaders ReadBmpHeaders(TAFileStream& stream) {
  uint8_t file_header[BmpFileHeaderSize];
  uint8_t info_header[BmpInfoHeaderSize];
  stream.ReadBuffer(file_header, BmpFileHeaderSize);
  stream.ReadBuffer(info_header, BmpInfoHeaderSize);
  BmpHeaders h;
  h.bfOffBits = GetLE32(file_header + 10);
  h.biSize = GetLE32(info_header);
  // Width and height are read signed, because a negative height marks top-down rows.
  h.biWidth = GetLE32Signed(info_header + 4);
  h.biHeight = GetLE32Signed(info_header + 8);
  h.biBitCount = GetLE16(info_header + 14);
  h.biCompression = GetLE32(info_header + 16);
  return h;
}

}  // namespace foot
