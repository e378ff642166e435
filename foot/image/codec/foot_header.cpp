/*
 * Converts the 24-byte ".f" header between bytes and fields and judges a parsed header against its
 * file. A reader calls ReadFootHeader, then FootHeaderFault before it trusts any field; the writer
 * takes its fields straight from a record and zeroes the slot.
 */
#include "foot/image/codec/foot_header.h"

#include "foot/image/codec/file_bytes_p.h"

namespace foot {

FootHeader ParseFootHeader(const uint8_t* bytes) {
  FootHeader header;
  header.Width = GetLE32Signed(bytes);
  header.Height = GetLE32Signed(bytes + 4);
  header.PixelCount = GetLE32Signed(bytes + 8);
  header.ByteSize = GetLE32Signed(bytes + 12);
  header.LineSize = GetLE32Signed(bytes + 16);
  // The slot is read unsigned and kept only so the fields mirror the file; FootHeaderFault never
  // looks at it.
  header.Slot = GetLE32(bytes + 20);
  return header;
}

FootHeader ReadFootHeader(TAFileStream& stream) {
  uint8_t bytes[FootHeaderSize];
  stream.ReadBuffer(bytes, FootHeaderSize);
  return ParseFootHeader(bytes);
}

const char* FootHeaderFault(const FootHeader& header, int64_t file_length) {
  if (header.Width < 0 || header.Height < 0) return "negative size";
  TFootData size;
  if (!SetDataSize(size, header.Width, header.Height)) return "image too large";
  if (header.PixelCount < 0 || header.ByteSize < 0 || header.LineSize < 0) return "negative size";
  if (header.PixelCount != size.PixelCount) return "pixel count does not match width and height";
  if (header.ByteSize != size.ByteSize) return "byte size does not match pixel count";
  if (header.LineSize != size.LineSize) return "line size does not match width";
  // The sum is taken in 64 bits so that a ByteSize near INT32_MAX cannot wrap; with ByteSize 24,
  // for example, the file must hold at least 48 bytes.
  if (file_length < FootHeaderSize + int64_t{header.ByteSize}) {
    return "file shorter than its header declares";
  }
  return nullptr;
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
