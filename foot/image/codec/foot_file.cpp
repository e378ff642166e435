// The library's own ".f" format: the header (see foot_header.h), then the pixel block as
// it lies in memory.
#include "foot/image/codec/foot_header.h"
#include "foot/image/codec/image_reading_p.h"
#include "foot/image/foot_object.h"
#include "foot/platform/memory_block.h"
#include "foot/support/replace_file_stream.h"

namespace foot {

namespace {

constexpr const char* ReadFootFileLocation = "TFoot.ReadFootFile";

}  // namespace

bool TFoot::ReadFootFile(const std::string& file_name, TFoot& image) {
  return ReadThroughStore(file_name, image, [&](TAFileStream& stream, TFootData& rec) {
    const FootHeader header = ReadFootHeader(stream);
    auto refuse = [&](const char* reason) {
      RefuseFile("foot", file_name, reason, ReadFootFileLocation, &image);
    };
    // The size is judged from the width and height first: for a picture too large, the
    // other fields a writer computed in 32 bits may have wrapped negative.
    if (header.Width < 0 || header.Height < 0) refuse("negative size");
    TFootData size;
    if (!SetDataSize(size, header.Width, header.Height)) refuse("image too large");
    if (header.PixelCount < 0 || header.ByteSize < 0 || header.LineSize < 0)
      refuse("negative size");
    if (header.PixelCount != size.PixelCount) refuse("pixel count does not match width and height");
    if (header.ByteSize != size.ByteSize) refuse("byte size does not match pixel count");
    if (header.LineSize != size.LineSize) refuse("line size does not match width");
    if (StreamLength(stream) < FootHeaderSize + int64_t{header.ByteSize}) {
      refuse("file shorter than its header declares");
    }
    stream.Seek(FootHeaderSize, platform::FILE_BEGIN);
    platform::MemBlock block = platform::NewMemBlock(static_cast<std::size_t>(header.ByteSize));
    stream.ReadBuffer(block.get(), header.ByteSize);
    SetDataSize(rec, header.Width, header.Height);
    rec.Bits = block.release();
  });
}

void TFoot::WriteFootFile(const std::string& file_name, const TFoot& image) {
  // The old file stays as it was until the new one is complete and on disk.
  TAReplaceFileStream stream(file_name);
  const TFootData& data = *image.Data;
  WriteFootHeader(stream, data);
  stream.WriteBuffer(data.Bits, data.ByteSize);
  stream.Commit();
}

}  // namespace foot
