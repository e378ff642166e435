// Painting an image onto a device context, and the clipping for it.
#include <gtest/gtest.h>

#include "foot/image/foot_object.h"
#include "foot/platform/win32/device_context.h"
#include "test_support.h"

namespace foot {
namespace {

using platform::DeviceContext;
using platform::SRCCOPY;

TEST(Paint, PreviewSizedImageLandsAtTheOrigin) {
  TFoot image;
  image.SetSize(249, 241, false);
  for (int32_t y = 0; y < 241; ++y) {
    for (int32_t x = 0; x < 249; ++x) {
      uint8_t* p = image.PixelPtr(x, y);
      p[0] = static_cast<uint8_t>(x);
      p[1] = static_cast<uint8_t>(y);
      p[2] = static_cast<uint8_t>(x ^ y);
      p[3] = static_cast<uint8_t>(x + y);  // alpha takes no part
    }
  }
  DeviceContext dc(300, 260);
  image.Paint(&dc, SRCCOPY);
  EXPECT_EQ(dc.PaintCount(), 1);
  for (int32_t y = 0; y < 260; ++y) {
    for (int32_t x = 0; x < 300; ++x) {
      // A painted pixel reads back with alpha 0xFF and red, green and blue from bytes 2, 1 and 0:
      // at (3, 5) that is 0xFF060503. Outside the image the context keeps opaque black.
      const uint32_t expected =
          x < 249 && y < 241 ? 0xFF000000u | uint32_t(x ^ y) << 16 | uint32_t(y) << 8 | uint32_t(x)
                             : 0xFF000000u;
      ASSERT_EQ(dc.Pixel(x, y), expected) << "at " << x << ", " << y;
    }
  }
}

// Zero width with nonzero height still counts as empty: no paint call reaches the context.
TEST(Paint, EmptyImagePaintsNothing) {
  TFoot image;
  image.SetSize(0, 10, false);
  DeviceContext dc(20, 20);
  image.Paint(&dc, SRCCOPY);
  EXPECT_EQ(dc.PaintCount(), 0);
}

TEST(Paint, SurfaceSmallerThanTheImageIsNotOverrun) {
  TFoot image;
  image.SetSize(40, 30, false);
  image.PixelPtr(9, 9)[2] = 200;
  DeviceContext dc(10, 10);
  image.Paint(&dc, SRCCOPY);
  // Only the top-left 10 x 10 part lands; pixel (9, 9) with red 200 reads 0xFFC80000, since 200 is
  // 0xC8.
  EXPECT_EQ(dc.Pixel(9, 9), 0xFFC80000u);
}

TEST(Paint, StaleHeaderAfterReplacePixelsPaintsNothingUntilUpdated) {
  TFoot image;
  image.SetSize(50, 50, false);
  std::vector<uint8_t> small(4 * 4 * 4, 0x11);
  // The block becomes 4 x 4, but the bitmap header still describes 50 x 50, and Paint draws
  // nothing until UpdateHeader brings them into agreement.
  image.ReplacePixels(small.data(), 4, 4, true, false);
  DeviceContext dc(60, 60);
  image.Paint(&dc, SRCCOPY);
  EXPECT_EQ(dc.PaintCount(), 0);
  image.UpdateHeader();
  image.Paint(&dc, SRCCOPY);
  EXPECT_EQ(dc.PaintCount(), 1);
  EXPECT_EQ(dc.Pixel(3, 3), 0xFF111111u);
  // Pixel (4, 4) lies just outside the 4 x 4 picture and stays black.
  EXPECT_EQ(dc.Pixel(4, 4), 0xFF000000u);
}

// ClipPaint changes a destination point and a source rectangle (left, top, right, bottom) in
// place, and returns whether anything remains to paint.
TEST(ClipPaint, Cases) {
  TFoot image;
  image.SetSize(100, 50, false);
  const struct {
    TPoint p;
    TRect r;
    TPoint p_out;
    TRect r_out;
    bool ok;
  } cases[] = {
      {{-5, 0}, {0, 0, 100, 50}, {0, 0}, {5, 0, 100, 50}, true},
      {{0, 0}, {0, 0, 100, 50}, {0, 0}, {0, 0, 100, 50}, true},
      {{10, 20}, {-10, -5, 30, 30}, {20, 25}, {0, 0, 30, 30}, true},
      {{0, 0}, {100, 0, 120, 50}, {0, 0}, {120, 0, 120, 50}, false},
      {{-200, 0}, {0, 0, 100, 50}, {0, 0}, {200, 0, 100, 50}, false},
      {{INT32_MAX, 0}, {-1, 0, 10, 10}, {INT32_MAX, 0}, {0, 0, 10, 10}, true},
      {{INT32_MIN, INT32_MIN}, {0, 0, 100, 50}, {0, 0}, {INT32_MAX, INT32_MAX, 100, 50}, false},
  };
  // For example, point (10, 20) with rectangle (-10, -5, 30, 30): the source is cut to the image
  // at (0, 0), and the point moves by the same 10 and 5 to (20, 25).
  for (const auto& c : cases) {
    TPoint p = c.p;
    TRect r = c.r;
    EXPECT_EQ(image.ClipPaint(p, r), c.ok) << ::testing::PrintToString(c.r);
    EXPECT_EQ(p, c.p_out) << ::testing::PrintToString(c.r);
    EXPECT_EQ(r, c.r_out) << ::testing::PrintToString(c.r);
  }
  // An image with no size has nothing to clip against, so ClipPaint gives false.
  TFoot empty;
  TPoint p{0, 0};
  TRect r{0, 0, 10, 10};
  EXPECT_FALSE(empty.ClipPaint(p, r));
}

}  // namespace
}  // namespace foot
