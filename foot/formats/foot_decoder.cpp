// The library's own ".f" files: the header, then the pixels as they lie in memory.
#include <cstring>

#include "foot/formats/decode_context_p.h"
#include "foot/image/codec/foot_header.h"

namespace foot::formats {

void DecodeFoot(DecodeContext& context, const uint8_t* data, std::size_t size) {
  const FootHeader header = ParseFootHeader(data);
  context.AddNumber("pixel_count", header.PixelCount);
  context.AddNumber("byte_size", header.ByteSize);
  context.AddNumber("line_size", header.LineSize);
  context.AddNumber("slot", header.Slot);
  if (const char* fault = FootHeaderFault(header, static_cast<int64_t>(size))) {
    context.Refuse(fault);
  }
  context.SetHasAlpha(true);  // every pixel holds its alpha
  uint8_t* bits = context.Allocate(header.Width, header.Height);
  if (header.ByteSize > 0) {
    std::memcpy(bits, data + FootHeaderSize, static_cast<std::size_t>(header.ByteSize));
  }
}

}  // namespace foot::formats
