#include "foot/image/codec/foot_header.h"

#include "foot/image/codec/file_bytes_p.h"

namespace foot {

FootHeader ReadFootHeader(TAFileStream& stream) {
  uint8_t bytes[FootHeaderSize];
  stream.ReadBuffer(bytes, FootHeaderSize);
  FootHeader header;
  header.Width = GetLE32Signed(bytes);
  header.Height = GetLE32Signed(bytes + 4);
  header.PixelCount = GetLE32Signed(bytes + 8);
  header.ByteSize = GetLE32Signed(bytes + 12);
  header.LineSize = GetLE32Signed(bytes + 16);
  header.Slot = GetLE32(bytes + 20);
  return header;
}

void WriteFootHeader(TAFileStream& stream, const TFootData& data) {
  uint8_t bytes[FootHeaderSize];
  PutLE32(bytes, data.Width);
  PutLE32(bytes + 4, data.Height);
  PutLE32(bytes + 8, data.PixelCount);
  PutLE32(bytes + 12, data.ByteSize);
  PutLE32(bytes + 16, data.LineSize);
  PutLE32(bytes + 20, uint32_t{0});  // no address leaks into a file
  stream.WriteBuffer(bytes, FootHeaderSize);
}

}  // namespace foot
