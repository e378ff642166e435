#include "foot/image/codec/bmp_format_p.h"
#include "foot/image/codec/file_bytes_p.h"
#include "foot/image/foot_object.h"
#include "foot/support/memory_routines.h"
#include "foot/support/replace_file_stream.h"

namespace foot {

void TFoot::WriteBmp(const std::string& file_name, const TFoot& image) {
  // The old file stays as it was until the new one is complete and on disk.
  TAReplaceFileStream stream(file_name);
  const TFootData& data = *image.Data;
  uint8_t file_header[BmpFileHeaderSize];
  uint8_t info_header[BmpInfoHeaderSize];
  FillBytes(file_header, 0, BmpFileHeaderSize);
  FillBytes(info_header, 0, BmpInfoHeaderSize);
  PutLE16(file_header, 0x4D42);  // "BM"
  PutLE32(file_header + 2, static_cast<uint32_t>(data.ByteSize) + BmpHeadersSize);
  PutLE32(file_header + 10, BmpHeadersSize);
  PutLE32(info_header, BmpInfoHeaderSize);
  PutLE32(info_header + 4, data.Width);
  PutLE32(info_header + 8, -data.Height);  // negative: rows stored top-down
  PutLE16(info_header + 12, 1);
  PutLE16(info_header + 14, 32);
  PutLE32(info_header + 20, data.ByteSize);
  stream.WriteBuffer(file_header, BmpFileHeaderSize);
  stream.WriteBuffer(info_header, BmpInfoHeaderSize);
  stream.WriteBuffer(data.Bits, data.ByteSize);
  stream.Commit();
}

}  // namespace foot
