// A device context: a 32-bit surface that images are painted onto, and the paint call
// that copies a 32-bit device-independent bitmap onto it.
#pragma once

#include <cstdint>
#include <vector>

namespace foot::platform {

// The header that describes a device-independent bitmap; a negative height means the
// rows run from top to bottom.
struct BitmapInfoHeader {
  uint32_t biSize = 0;
  int32_t biWidth = 0;
  int32_t biHeight = 0;
  uint16_t biPlanes = 0;
  uint16_t biBitCount = 0;
  uint32_t biCompression = 0;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

struct RgbQuad {
  uint8_t rgbBlue = 0;
  uint8_t rgbGreen = 0;
  uint8_t rgbRed = 0;
  uint8_t rgbReserved = 0;
};

struct BitmapInfo {
  BitmapInfoHeader bmiHeader;
  RgbQuad bmiColors[1];
};

constexpr uint32_t BI_RGB = 0;
constexpr uint32_t DIB_RGB_COLORS = 0;
constexpr uint32_t SRCCOPY = 0x00CC0020;

// A surface of Width x Height pixels, rows top to bottom, 4 bytes a pixel in the order
// blue, green, red and an unused byte that is always 255 (a Qt RGB32 image can wrap it).
class DeviceContext {
 public:
  DeviceContext(int32_t width, int32_t height);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  uint32_t* Bits() { return pixels_.data(); }
  const uint32_t* Bits() const { return pixels_.data(); }
  uint32_t Pixel(int32_t x, int32_t y) const;
  // Counts the paint calls that reached the surface.
  int32_t PaintCount() const { return paint_count_; }
  void CountPaint() { ++paint_count_; }

 private:
  int32_t width_;
  int32_t height_;
  std::vector<uint32_t> pixels_;
  int32_t paint_count_ = 0;
};

// Copies the source area (x_src, y_src, src_width, src_height) of a 32-bit BI_RGB bitmap onto
// the surface at (x_dest, y_dest), unscaled; y_src counts rows from the bitmap's bottom. The
// alpha bytes take no part. Only SRCCOPY and unscaled copies are served; anything else,
// or a null dc, paints nothing and returns 0. Parts outside the surface or the bitmap are
// left out. Returns the number of rows copied.
int32_t StretchDIBits(DeviceContext* dc, int32_t x_dest, int32_t y_dest, int32_t dest_width,
                      int32_t dest_height, int32_t x_src, int32_t y_src, int32_t src_width,
                      int32_t src_height, const void* bits, const BitmapInfo* info, uint32_t usage,
                      uint32_t rop);

}  // namespace foot::platform
