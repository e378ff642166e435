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

// A ".f" file has no signature: its header's five size fields must agree with each other
// and with the file's length, which random bytes practically never do.
bool IsFootFile(const uint8_t* data, std::size_t size) {
  if (size < static_cast<std::size_t>(FootHeaderSize)) return false;
  return FootHeaderFault(ParseFootHeader(data), static_cast<int64_t>(size)) == nullptr;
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
