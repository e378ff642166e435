#include "foot/image/geometry.h"

namespace foot {

TPoint MakePoint(int32_t x, int32_t y) {
  return TPoint{x, y};
}

TRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return TRect{left, top, right, bottom};
}

bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return left <= x && x < right && top <= y && y < bottom;
}

bool RectIsEmpty(const TRect& r) {
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

void ClampInt(int32_t& v, int32_t lo, int32_t hi) {
  ClampValue(v, lo, hi);
}

void ClipRect(TRect& r, const TRect& b) {
  ClipRectFields(r, b);
}

int32_t MinInt(int32_t a, int32_t b) {
  return a < b ? a : b;
}

int32_t SaturatingSub(int32_t a, int32_t b) {
  // Any two 32-bit values subtract exactly in 64 bits; the clamp then saturates, e.g. INT32_MIN -
  // 1 gives INT32_MIN rather than wrapping.
  int64_t r = int64_t{a} - int64_t{b};
  ClampValue<int64_t>(r, INT32_MIN, INT32_MAX);
  return static_cast<int32_t>(r);
}

int32_t AbsInt(int32_t a) {
  // Negating in uint32_t is defined for every value, so INT32_MIN comes back as itself rather than
  // overflowing a signed negation.
  return a < 0 ? static_cast<int32_t>(0u - static_cast<uint32_t>(a)) : a;
}

}  // namespace foot
