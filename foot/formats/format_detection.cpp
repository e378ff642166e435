// Which format a file is, by its content: never by its name.
#include "foot/formats/format_detection_p.h"

#include <algorithm>
#include <cstring>

#include "foot/image/codec/foot_header.h"

namespace foot::formats {

namespace {

bool StartsWith(const FileHead& head, const char* signature, std::size_t length,
                std::size_t at = 0) {
  return head.first_size >= at + length && std::memcmp(head.first + at, signature, length) == 0;
}

// A ".f" file has no signature. One whose header's fields all agree with each other and
// with the file's length is taken before any other format: random bytes and the other
// formats' headers practically never do.
bool IsWholeFootFile(const FileHead& head) {
  if (head.first_size < static_cast<std::size_t>(FootHeaderSize)) return false;
  const FootHeader header = ParseFootHeader(head.first);
  const int64_t length = static_cast<int64_t>(std::min<uint64_t>(head.length, INT64_MAX));
  return FootHeaderFault(header, length) == nullptr;
}

// A header whose width and height are sizes and whose line size is four times the width
// looks like a damaged ".f" file's: taken when the file is no other format, so that its
// reader refuses it with what is wrong with it.
bool LooksLikeFootFile(const FileHead& head) {
  if (head.first_size < static_cast<std::size_t>(FootHeaderSize)) return false;
  const FootHeader header = ParseFootHeader(head.first);
  return header.Width >= 0 && header.Height >= 0 && int64_t{header.Width} * 4 == header.LineSize;
}

}  // namespace

FileHead HeadOfBytes(const uint8_t* data, std::size_t size) {
  FileHead head;
  head.length = size;
  head.first_size = std::min(size, FileHead::FirstSize);
  if (head.first_size > 0) std::memcpy(head.first, data, head.first_size);
  head.last_size = std::min(size, FileHead::LastSize);
  if (head.last_size > 0) std::memcpy(head.last, data + size - head.last_size, head.last_size);
  return head;
}

std::optional<ImageFormat> FormatOfHead(const FileHead& head) {
  if (IsWholeFootFile(head)) return ImageFormat::Foot;
  if (StartsWith(head, "\x89PNG\r\n\x1a\n", 8)) return ImageFormat::Png;
  if (StartsWith(head, "\xFF\xD8\xFF", 3)) return ImageFormat::Jpeg;
  if (StartsWith(head, "GIF87a", 6) || StartsWith(head, "GIF89a", 6)) return ImageFormat::Gif;
  if (StartsWith(head, "RIFF", 4) && StartsWith(head, "WEBP", 4, 8)) return ImageFormat::WebP;
  if (StartsWith(head, "BM", 2)) return ImageFormat::Bmp;
  if (LooksLikeTga(head)) return ImageFormat::Tga;
  if (LooksLikeFootFile(head)) return ImageFormat::Foot;
  return std::nullopt;
}

bool LooksLikeTga(const uint8_t* data, std::size_t size) {
  return LooksLikeTga(HeadOfBytes(data, size));
}

}  // namespace foot::formats
