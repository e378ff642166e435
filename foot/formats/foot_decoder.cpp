// The library's own ".f" files: the header, then the pixels as they lie in memory, read from
// the file straight into the block.
#include "foot/formats/foot_decoder_p.h"

#include <algorithm>
#include <cstdint>
#include <new>

#include "foot/formats/decode_context_p.h"
#include "foot/image/codec/foot_header.h"

namespace foot::formats {

namespace {

// The header's fields as facts, and its fault refused.
FootHeader CheckHeader(DecodeContext& context, const uint8_t* head, uint64_t length) {
  const FootHeader header = ParseFootHeader(head);
  context.AddNumber("pixel_count", header.PixelCount);
  context.AddNumber("byte_size", header.ByteSize);
  context.AddNumber("line_size", header.LineSize);
  context.AddNumber("slot", header.Slot);
  const auto file_length = static_cast<int64_t>(std::min<uint64_t>(length, INT64_MAX));
  if (const char* fault = FootHeaderFault(header, file_length)) context.Refuse(fault);
  context.SetHasAlpha(true);  // every pixel holds its alpha
  return header;
}

}  // namespace

DecodedImage DecodeFootFile(const std::string& file_name, InputFile& file,
                            const PixelBlockFor& allocate, const ReadOptions& options) {
  DecodeContext context(file_name, ImageFormat::Foot, options.max_pixels, allocate);
  uint8_t head[FootHeaderSize];
  if (file.ReadAt(0, head, sizeof head) < sizeof head) {
    context.Refuse("file shorter than its header declares");
  }
  const FootHeader header = CheckHeader(context, head, file.Length());
  const auto bytes = static_cast<std::size_t>(header.ByteSize);
  uint8_t* bits = nullptr;
  if (options.facts_only) {
    context.SetSizeOnly(header.Width, header.Height);
  } else {
    try {
      bits = context.Allocate(header.Width, header.Height);
    } catch (const std::bad_alloc&) {
      context.Refuse("out of memory");
    }
    // The file may have become shorter since its length was taken.
    if (bytes > 0 && file.ReadAt(FootHeaderSize, bits, bytes) < bytes) {
      context.Refuse("file shorter than its header declares");
    }
  }
  DecodedImage result = context.Result();
  if (options.identify) {
    try {
      result.source =
          file.IdentityAfter({{head, sizeof head}, {bits, bits != nullptr ? bytes : 0}});
    } catch (const std::bad_alloc&) {
      context.Refuse("out of memory");
    }
  }
  return result;
}

}  // namespace foot::formats
