/*
 * Reads the BMP header fields the readers use and checks them into a row layout. Any file whose
 * depth, width, height or length does not fit is refused through RefuseFile.
 */
#include "foot/image/bmp_format.h"

#include "foot/image/file_bytes.h"
#include "foot/image/image_reading.h"

namespace foot {

BmpHeaders ReadBmpHeaders(TAFileStream& stream) {
  uint8_t file_header[BmpFileHeaderSize];
  uint8_t info_header[BmpInfoHeaderSize];
  stream.ReadBuffer(file_header, BmpFileHeaderSize);
  stream.ReadBuffer(info_header, BmpInfoHeaderSize);
  BmpHeaders h;
  h.bfOffBits = GetLE32(file_header + 10);
  h.biWidth = GetLE32Signed(info_header + 4);
  h.biHeight = GetLE32Signed(info_header + 8);
  h.biBitCount = GetLE16(info_header + 14);
  return h;
}

BmpLayout CheckBmpLayout(const BmpHeaders& headers, int64_t file_length, const char* kind,
                         const std::string& file_name, const char* location,
                         const TObject* raiser) {
  auto refuse = [&](const std::string& reason) {
    RefuseFile(kind, file_name, reason, location, raiser);
  };
  if (headers.biBitCount != 24 && headers.biBitCount != 32) {
    refuse("depth of " + std::to_string(headers.biBitCount) + " bits not supported");
  }
  if (headers.biWidth < 0) refuse("negative width");
  // INT32_MIN has no positive 32-bit counterpart, so it is refused before the negation below.
  if (headers.biHeight == INT32_MIN) refuse("height out of range");
  const int64_t width = headers.biWidth;
  // Top-down files store a negative height, and it is negated here in 64 bits.
  const int64_t height = headers.biHeight < 0 ? -int64_t{headers.biHeight} : headers.biHeight;
  // The line first: with it below 2^31, the byte count cannot overflow 64 bits.
  if (width * 4 > INT32_MAX || width * 4 * height > INT32_MAX) refuse("image too large");

  BmpLayout layout;
  layout.Width = static_cast<int32_t>(width);
  layout.Height = static_cast<int32_t>(height);
  layout.TopDown = headers.biHeight < 0;
  layout.PixelBytes = headers.biBitCount / 8;
  layout.RowBytes = layout.PixelBytes * layout.Width;
  // For example, width 5 at 24 bits gives RowBytes 15 and Pad 1, while 32-bit rows always have Pad
  // 0.
  layout.Pad = (4 - layout.RowBytes % 4) % 4;
  layout.Offset = headers.bfOffBits;
  // An empty image has no rows to read, so the length check is skipped.
  if (width != 0 && height != 0) {
    // The last row's padding is not counted. For example, offset 54, height 2, RowBytes 15 and Pad
    // 1 need 54 + 16 + 15 = 85 bytes.
    const int64_t end = int64_t{headers.bfOffBits} +
                        (height - 1) * (int64_t{layout.RowBytes} + layout.Pad) + layout.RowBytes;
    if (end > file_length) refuse("file shorter than its header declares");
  }
  return layout;
}

}  // namespace foot
