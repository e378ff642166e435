// The library's own ".f" format: a 24-byte header repeating the first six fields of the
// pixel record (the sixth, the block's address, is written as 0 and ignored when read),
// then the pixel block as it lies in memory.
#include "foot/image/file_bytes.h"
#include "foot/image/foot_object.h"
#include "foot/image/image_reading.h"
#include "foot/platform/memory_block.h"
#include "foot/support/replace_file_stream.h"

namespace foot {

namespace {

constexpr int32_t FootHeaderSize = 24;
constexpr const char* ReadFootFileLocation = "TFoot.ReadFootFile";

}  // namespace

bool TFoot::ReadFootFile(const std::string& file_name, TFoot& image) {
  return ReadThroughStore(file_name, image, [&](TAFileStream& stream, TFootData& rec) {
    uint8_t header[FootHeaderSize];
    stream.ReadBuffer(header, FootHeaderSize);
    const int32_t width = GetLE32Signed(header);
    const int32_t height = GetLE32Signed(header + 4);
    const int32_t pixel_count = GetLE32Signed(header + 8);
    const int32_t byte_size = GetLE32Signed(header + 12);
    const int32_t line_size = GetLE32Signed(header + 16);
    auto refuse = [&](const char* reason) {
      RefuseFile("foot", file_name, reason, ReadFootFileLocation, &image);
    };
    // The size is judged from the width and height first: for a picture too large, the
    // other fields a writer computed in 32 bits may have wrapped negative.
    if (width < 0 || height < 0) refuse("negative size");
    TFootData size;
    if (!SetDataSize(size, width, height)) refuse("image too large");
    if (pixel_count < 0 || byte_size < 0 || line_size < 0) refuse("negative size");
    if (pixel_count != size.PixelCount) refuse("pixel count does not match width and height");
    if (byte_size != size.ByteSize) refuse("byte size does not match pixel count");
    if (line_size != size.LineSize) refuse("line size does not match width");
    if (StreamLength(stream) < FootHeaderSize + int64_t{byte_size}) {
      refuse("file shorter than its header declares");
    }
    stream.Seek(FootHeaderSize, platform::FILE_BEGIN);
    platform::MemBlock block = platform::NewMemBlock(static_cast<std::size_t>(byte_size));
    stream.ReadBuffer(block.get(), byte_size);
    SetDataSize(rec, width, height);
    rec.Bits = block.release();
  });
}

void TFoot::WriteFootFile(const std::string& file_name, const TFoot& image) {
  // The old file stays as it was until the new one is complete and on disk.
  TAReplaceFileStream stream(file_name);
  const TFootData& data = *image.Data;
  uint8_t header[FootHeaderSize];
  PutLE32(header, data.Width);
  PutLE32(header + 4, data.Height);
  PutLE32(header + 8, data.PixelCount);
  PutLE32(header + 12, data.ByteSize);
  PutLE32(header + 16, data.LineSize);
  PutLE32(header + 20, uint32_t{0});  // no address leaks into a file
  stream.WriteBuffer(header, FootHeaderSize);
  stream.WriteBuffer(data.Bits, data.ByteSize);
  stream.Commit();
}

}  // namespace foot
