#include "foot/image/codec/expand_24_to_32.h"

#include <bit>
#include <cstring>

#include "foot/image/codec/bmp_format_p.h"
#include "foot/image/codec/image_reading_p.h"
#include "foot/image/foot_object.h"
#include "foot/platform/win32/memory_block.h"

namespace foot {

static_assert(std::endian::native == std::endian::little, "pixels are assembled as LE words");

namespace {

constexpr const char* ReadBmpLocation = "TFoot.ReadBmp";

uint32_t Load32(const uint8_t* p) {
  uint32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

void Store32(uint8_t* p, uint32_t v) {
  std::memcpy(p, &v, 4);
}

}  // namespace

void Expand24To32(uint8_t* dest_last, const uint8_t* source_last, int32_t count) {
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  uint8_t* dest = dest_last + 1 - 4 * n;
  const uint8_t* source = source_last + 1 - 3 * n;
  std::size_t k = n;
  // Single pixels at the end, then groups of four: a group's 12 source bytes are loaded
  // before its 16 destination bytes are stored, and those lie at or above 3k.
  while (k % 4 != 0) {
    --k;
    dest[4 * k + 3] = 255;
    dest[4 * k + 2] = source[3 * k + 2];
    dest[4 * k + 1] = source[3 * k + 1];
    dest[4 * k] = source[3 * k];
  }
  while (k != 0) {
    k -= 4;
    const uint32_t w0 = Load32(source + 3 * k);
    const uint32_t w1 = Load32(source + 3 * k + 4);
    const uint32_t w2 = Load32(source + 3 * k + 8);
    uint8_t* d = dest + 4 * k;
    Store32(d + 12, (w2 >> 8) | 0xFF000000u);
    Store32(d + 8, (w1 >> 16) | (w2 << 16) | 0xFF000000u);
    Store32(d + 4, (w0 >> 24) | (w1 << 8) | 0xFF000000u);
    Store32(d, w0 | 0xFF000000u);
  }
}

bool TFoot::ReadBmp(const std::string& file_name, TFoot& image) {
  return ReadThroughStore(file_name, image, [&](TAFileStream& stream, TFootData& rec) {
    const BmpHeaders headers = ReadBmpHeaders(stream);
    const BmpLayout layout =
        CheckBmpLayout(headers, stream, "bitmap", file_name, ReadBmpLocation, &image);
    stream.Seek(static_cast<int32_t>(layout.Offset), platform::FILE_BEGIN);
    TFootData size;
    SetDataSize(size, layout.Width, layout.Height);
    platform::MemBlock block = platform::NewMemBlock(static_cast<std::size_t>(size.ByteSize));
    if (size.ByteSize > 0) {
      // Each row lands at the start of its own 4-byte row (4 * Width bytes hold the
      // 3 * Width + Pad of a 24-bit file row) and, for 24 bits, is widened there at once,
      // while it is still in the cache.
      const auto line = static_cast<std::size_t>(size.LineSize);
      const bool widen = layout.PixelBytes == 3;
      const int32_t width = layout.Width;
      ReadBmpRows(
          stream, layout, 1,
          [&](std::size_t file_row) { return block.get() + layout.PictureRow(file_row) * line; },
          [&](uint8_t* row, std::size_t) {
            if (widen)
              Expand24To32(row + line - 1, row + 3 * static_cast<std::size_t>(width) - 1, width);
          });
    }
    SetDataSize(rec, layout.Width, layout.Height);
    rec.Bits = block.release();
  });
}

}  // namespace foot
