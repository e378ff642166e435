// The library's own ".f" format: the header (see foot_header.h), then the pixel block as
// it lies in memory.
#include "foot/image/codec/foot_header.h"
#include "foot/image/codec/image_reading_p.h"
#include "foot/image/foot_object.h"
#include "foot/platform/win32/memory_block.h"
#include "foot/support/replace_file_stream.h"

namespace foot {

namespace {

constexpr const char* ReadFootFileLocation = "TFoot.ReadFootFile";

}  // namespace

bool TFoot::ReadFootFile(const std::string& file_name, TFoot& image) {
  return ReadThroughStore(file_name, image, [&](TAFileStream& stream, TFootData& rec) {
    const FootHeader header = ReadFootHeader(stream);
    if (const char* fault = FootHeaderFault(header, StreamLength(stream))) {
      RefuseFile("foot", file_name, fault, ReadFootFileLocation, &image);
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
