#include "foot/image/codec/bmp_format_p.h"

#include <algorithm>

#include "foot/image/codec/file_bytes_p.h"
#include "foot/image/codec/image_reading_p.h"
#include "foot/image/foot_data.h"

namespace foot {

namespace {

// The bit-field masks lie at file offset 54, in the order red, green, blue, alpha:
// inside an information header of 52 bytes or more (at its bytes 40 to 55), or right
// after a 40-byte one. An alpha mask is carried only by headers of 56 bytes or more;
// after a 40-byte header, BI_BITFIELDS has three masks (a fourth comes only with
// BI_ALPHABITFIELDS, which is refused).
constexpr int32_t MasksOffset = BmpHeadersSize;
constexpr uint32_t InfoSizeWithAlphaMask = 56;

// The masks of the library's pixel layout: blue, green, red, alpha bytes in this order.
constexpr uint32_t RedMask = 0x00FF0000u;
constexpr uint32_t GreenMask = 0x0000FF00u;
constexpr uint32_t BlueMask = 0x000000FFu;
constexpr uint32_t AlphaMask = 0xFF000000u;

int32_t MaskCount(const BmpHeaders& headers) {
  return headers.biSize >= InfoSizeWithAlphaMask ? 4 : 3;
}

// Where the pixels may begin at the earliest: after both headers and, for bit fields,
// after the masks. The reader takes 40 bytes of information header however short
// biSize says it is.
int64_t HeadersEnd(const BmpHeaders& headers) {
  int64_t end = BmpFileHeaderSize + std::max<int64_t>(headers.biSize, BmpInfoHeaderSize);
  if (headers.biCompression == BmpCompressionBitFields) {
    end = std::max<int64_t>(end, MasksOffset + 4 * MaskCount(headers));
  }
  return end;
}

// True when the masks at file offset 54 describe the pixels the library stores as they
// lie. Other layouts could be honoured by moving the channels, but a refusal is the
// safer choice: a layout half understood would load with its channels swapped or cut
// without a word, while a refusal names the file and the reason.
bool StandardMasks(TAFileStream& stream, const BmpHeaders& headers) {
  uint8_t bytes[16];
  const int32_t count = MaskCount(headers);
  stream.Seek(MasksOffset, platform::FILE_BEGIN);
  stream.ReadBuffer(bytes, 4 * count);
  if (GetLE32(bytes) != RedMask || GetLE32(bytes + 4) != GreenMask ||
      GetLE32(bytes + 8) != BlueMask) {
    return false;
  }
  // Without an alpha mask the fourth byte is taken as alpha all the same, as in a 32-bit
  // file without compression.
  return count == 3 || GetLE32(bytes + 12) == AlphaMask || GetLE32(bytes + 12) == 0;
}

}  // namespace

BmpLayout CheckBmpLayout(const BmpHeaders& headers, TAFileStream& stream, const char* kind,
                         const std::string& file_name, const char* location,
                         const TObject* raiser) {
  auto refuse = [&](const std::string& reason) {
    RefuseFile(kind, file_name, reason, location, raiser);
  };
  // Compressed rows (run lengths, JPEG, PNG, ...) are not raw pixels.
  const bool bit_fields = headers.biCompression == BmpCompressionBitFields;
  if (headers.biCompression != BmpCompressionNone && !bit_fields) {
    refuse("compression " + std::to_string(headers.biCompression) + " not supported");
  }
  if (headers.biBitCount != 24 && headers.biBitCount != 32) {
    refuse("depth of " + std::to_string(headers.biBitCount) + " bits not supported");
  }
  // The format defines bit fields for 16 and 32 bits only.
  if (bit_fields && headers.biBitCount == 24) refuse("bit fields not valid for 24 bits");
  if (headers.biWidth < 0) refuse("negative width");
  if (headers.biHeight == INT32_MIN) refuse("height out of range");
  const int64_t width = headers.biWidth;
  // Below 2^31 once the smallest height is refused.
  const int64_t height = headers.AbsHeight();
  if (!DataSizeFits(headers.biWidth, static_cast<int32_t>(height))) refuse("image too large");

  const int64_t file_length = StreamLength(stream);
  if (headers.bfOffBits < HeadersEnd(headers)) refuse("pixel offset inside the headers");
  if (headers.bfOffBits > file_length) refuse("pixel offset past the end of the file");
  // The masks lie before the pixel offset, so within the file.
  if (bit_fields && !StandardMasks(stream, headers)) refuse("bit-field masks not supported");

  BmpLayout layout;
  layout.Width = static_cast<int32_t>(width);
  layout.Height = static_cast<int32_t>(height);
  layout.TopDown = headers.TopDown();
  layout.PixelBytes = headers.biBitCount / 8;
  layout.RowBytes = layout.PixelBytes * layout.Width;
  layout.Pad = (4 - layout.RowBytes % 4) % 4;
  layout.Offset = headers.bfOffBits;
  if (width != 0 && height != 0) {
    const int64_t end = int64_t{headers.bfOffBits} +
                        (height - 1) * static_cast<int64_t>(layout.FileRowBytes()) +
                        layout.RowBytes;
    if (end > file_length) refuse("file shorter than its header declares");
  }
  return layout;
}

}  // namespace foot
