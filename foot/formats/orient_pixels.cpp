#include "foot/formats/orient_pixels_p.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "foot/formats/exif_orientation_p.h"

namespace foot::formats {

void OrientPixels(const uint8_t* stored, int32_t width, int32_t height, int32_t orientation,
                  uint8_t* out) {
  const std::ptrdiff_t w = width, h = height;
  if (w == 0 || h == 0) return;
  // The stored pixel of out's (x, y) is start + x * dx + y * dy, in pixels.
  std::ptrdiff_t start = 0, dx = 1, dy = w;
  switch (orientation) {
    case 2:
      start = w - 1, dx = -1, dy = w;
      break;
    case 3:
      start = (h - 1) * w + w - 1, dx = -1, dy = -w;
      break;
    case 4:
      start = (h - 1) * w, dx = 1, dy = -w;
      break;
    case 5:
      start = 0, dx = w, dy = 1;
      break;
    case 6:
      start = (h - 1) * w, dx = -w, dy = 1;
      break;
    case 7:
      start = (h - 1) * w + w - 1, dx = -w, dy = -1;
      break;
    case 8:
      start = w - 1, dx = w, dy = -1;
      break;
    default:
      std::memcpy(out, stored, static_cast<std::size_t>(w * h) * 4);
      return;
  }
  const std::ptrdiff_t out_width = SwapsSides(orientation) ? h : w;
  const std::ptrdiff_t out_height = SwapsSides(orientation) ? w : h;
  // In square tiles, so that a quarter turn reads and writes within a few cache lines
  // instead of a line a pixel.
  constexpr std::ptrdiff_t Tile = 64;
  for (std::ptrdiff_t ty = 0; ty < out_height; ty += Tile) {
    const std::ptrdiff_t y_end = std::min(ty + Tile, out_height);
    for (std::ptrdiff_t tx = 0; tx < out_width; tx += Tile) {
      const std::ptrdiff_t x_end = std::min(tx + Tile, out_width);
      for (std::ptrdiff_t y = ty; y < y_end; ++y) {
        std::ptrdiff_t from = start + tx * dx + y * dy;
        uint8_t* to = out + (y * out_width + tx) * 4;
        for (std::ptrdiff_t x = tx; x < x_end; ++x, from += dx, to += 4)
          std::memcpy(to, stored + from * 4, 4);
      }
    }
  }
}

}  // namespace foot::formats
