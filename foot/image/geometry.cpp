#include "foot/image/geometry.h"

namespace foot {

TPoint MakePoint(int32_t x, int32_t y) { return TPoint{x, y}; }

TRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRect{left, top, right, bottom};
}

bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right,
                 int32_t bottom) {
  return left <= x && x < right && top <= y && y < bottom;
}

bool RectIsEmpty(const TRect& r) { return r.Right <= r.Left || r.Bottom <= r.Top; }

void ClampInt(int32_t& v, int32_t lo, int32_t hi) {
  if (hi < lo) hi = lo;
  if (v > hi) {
    v = hi;
  } else if (v < lo) {
    v = lo;
  }
}

void ClipRect(TRect& r, const TRect& b) {
  if (r.Left >= b.Right) {
    r.Left = r.Right;
    return;
  }
  if (r.Left < b.Left) r.Left = b.Left;
  if (r.Right <= b.Left) {
    r.Right = r.Left;
    return;
  }
  if (r.Right > b.Right) r.Right = b.Right;
  if (r.Top >= b.Bottom) {
    r.Top = r.Bottom;
    return;
  }
  if (r.Top < b.Top) r.Top = b.Top;
  if (r.Bottom <= b.Top) {
    r.Bottom = r.Top;
    return;
  }
  if (r.Bottom > b.Bottom) r.Bottom = b.Bottom;
}

int32_t MinInt(int32_t a, int32_t b) { return a < b ? a : b; }

int32_t AbsInt(int32_t a) {
  return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

}  // namespace foot
