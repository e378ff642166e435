// Which format a file is, by its content: never by its name.
#include <cstring>

#include "foot/formats/decode_context_p.h"
#include "foot/image/codec/foot_header.h"

namespace foot::formats {

namespace {

bool StartsWith(const uint8_t* data, std::size_t size, const char* signature, std::size_t length,
                std::size_t at = 0) {
  return size >= at + length && std::memcmp(data + at, signature, length) == 0;
}

// A ".f" file has no signature: its header's width and height must be sizes and its line
// size four times the width, which random bytes and the other formats' headers
// practically never are. The decoder then checks the other fields and the file's length,
// so that a damaged ".f" file is refused with what is wrong with it.
bool IsFootFile(const uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(FootHeaderSize)) return false;
  const FootHeader header = ParseFootHeader(data);
  return header.Width >= 0 && header.Height >= 0 && int64_t{header.Width} * 4 == header.LineSize;
}

}  // namespace

std::optional<ImageFormat> FormatOfContent(const uint8_t* data, std::size_t size) {
  if (IsFootFile(data, size)) return ImageFormat::Foot;
  if (StartsWith(data, size, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (StartsWith(data, size, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (StartsWith(data, size, "GIF87a", 6) || StartsWith(data, size, "GIF89a", 6)) {
    return ImageFormat::Gif;
  }
  if (StartsWith(data, size, "RIFF", 4) && StartsWith(data, size, "WEBP", 4, 8)) {
    return ImageFormat::WebP;
  }
  if (StartsWith(data, size, "BM", 2)) return ImageFormat::Bmp;
  if (LooksLikeTga(data, size)) return ImageFormat::Tga;
  return std::nullopt;
}

}  // namespace foot::formats
