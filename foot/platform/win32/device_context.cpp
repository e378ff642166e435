/*
 * Keeps a pixel surface in a vector and copies unscaled 32-bit bitmaps onto it row by row,
 * clipping each row to both the surface and the bitmap.
 */
#include "foot/platform/win32/device_context.h"

#include <algorithm>
#include <cstring>

namespace foot::platform {

DeviceContext::DeviceContext(int32_t width, int32_t height)
    : width_(std::max(width, 0)),
      height_(std::max(height, 0)),
      pixels_(static_cast<std::size_t>(width_) * static_cast<std::size_t>(height_), 0xFF000000u) {}

uint32_t DeviceContext::Pixel(int32_t x, int32_t y) const {
  // A read outside the surface gives 0 instead of touching the vector.
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                 static_cast<std::size_t>(x)];
}

int32_t StretchDIBits(DeviceContext* dc, int32_t x_dest, int32_t y_dest, int32_t dest_width,
                      int32_t dest_height, int32_t x_src, int32_t y_src, int32_t src_width,
                      int32_t src_height, const void* bits, const BitmapInfo* info, uint32_t usage,
                      uint32_t rop) {
  if (dc == nullptr || bits == nullptr || info == nullptr) return 0;
  const BitmapInfoHeader& h = info->bmiHeader;
  if (rop != SRCCOPY || usage != DIB_RGB_COLORS || h.biBitCount != 32 ||
      h.biCompression != BI_RGB || dest_width != src_width || dest_height != src_height ||
      dest_width <= 0 || dest_height <= 0 || h.biWidth <= 0 || h.biHeight == 0 ||
      h.biHeight == INT32_MIN) {
    return 0;
  }
  // The count rises once the call is accepted, even when clipping then copies no row.
  dc->CountPaint();
  const int64_t dib_width = h.biWidth;
  const int64_t dib_height = h.biHeight < 0 ? -int64_t{h.biHeight} : int64_t{h.biHeight};
  const bool top_down = h.biHeight < 0;
  const auto* src = static_cast<const uint8_t*>(bits);
  int32_t rows = 0;
  // Row k of the area (k = 0 at its top) is bitmap row y_src + src_height - 1 - k counted
  // from the bottom.
  for (int64_t k = 0; k < dest_height; ++k) {
    const int64_t dy = int64_t{y_dest} + k;
    // With y_src 0 and src_height 3, area row 0 reads bitmap row 2 from the bottom and area row 2
    // reads row 0.
    const int64_t from_bottom = int64_t{y_src} + src_height - 1 - k;
    if (dy < 0 || dy >= dc->Height() || from_bottom < 0 || from_bottom >= dib_height) continue;
    // In a top-down bitmap of height 4, row 0 from the bottom sits at memory row 3; in a bottom-up
    // one it sits at memory row 0.
    const int64_t memory_row = top_down ? dib_height - 1 - from_bottom : from_bottom;
    // Columns that lie inside both the surface and the bitmap.
    const int64_t first = std::max({int64_t{0}, -int64_t{x_dest}, -int64_t{x_src}});
    // With x_dest -2, x_src 0, dest_width 5, surface width 10 and bitmap width 4, first is 2 and
    // last is min(5, 12, 4) = 4, so bitmap columns 2 and 3 land at surface x 0 and 1.
    const int64_t last =
        std::min({int64_t{dest_width}, int64_t{dc->Width()} - x_dest, dib_width - x_src});
    if (first >= last) continue;
    const uint8_t* s = src + (memory_row * dib_width + x_src + first) * 4;
    uint32_t* d = dc->Bits() + dy * dc->Width() + x_dest + first;
    for (int64_t x = first; x < last; ++x, s += 4, ++d) {
      uint32_t pixel;
      // memcpy reads the pixel without assuming the source bytes are aligned; the top byte is then
      // forced to 255.
      std::memcpy(&pixel, s, 4);
      *d = pixel | 0xFF000000u;
    }
    // Only rows that copied at least one pixel are counted.
    ++rows;
  }
  return rows;
}

}  // namespace foot::platform
