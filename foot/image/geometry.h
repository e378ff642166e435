// Points, rectangles and the integer routines that clipping is built from.
// Right and Bottom are exclusive: a rectangle holds Left <= x < Right, Top <= y < Bottom.
#pragma once

#include <cstdint>

namespace foot {

struct TPoint {
  int32_t X = 0;
  int32_t Y = 0;
  bool operator==(const TPoint&) const = default;
};

struct TRect {
  int32_t Left = 0;
  int32_t Top = 0;
  int32_t Right = 0;
  int32_t Bottom = 0;
  bool operator==(const TRect&) const = default;
};

// The clamp and intersection rules, written once for any integer width: the draw
// clipping runs them on 64-bit copies so that its sums cannot overflow.

// hi is first raised to lo when below it; then v is clamped into lo..hi.
template <class T>
constexpr void ClampValue(T& v, T lo, T hi) {
  if (hi < lo) hi = lo;
  if (v > hi) {
    v = hi;
  } else if (v < lo) {
    v = lo;
  }
}

// Intersects r with b in place, in this order; a rectangle that misses comes back with
// one axis collapsed (Left = Right or Top = Bottom) and the rest untouched.
template <class Rect>
constexpr void ClipRectFields(Rect& r, const Rect& b) {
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

TPoint MakePoint(int32_t x, int32_t y);
TRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
bool RectIsEmpty(const TRect& r);
// hi is first raised to lo when below it; then v is clamped into lo..hi.
void ClampInt(int32_t& v, int32_t lo, int32_t hi);
// Intersects r with bounds in place. A rectangle that misses comes back with one axis
// collapsed; callers test the result only for emptiness.
void ClipRect(TRect& r, const TRect& bounds);
int32_t MinInt(int32_t a, int32_t b);
// a - b kept inside the 32-bit range.
int32_t SaturatingSub(int32_t a, int32_t b);
// -a for negative a; the smallest 32-bit value has no positive counterpart and wraps to
// itself, as two's complement negation does.
int32_t AbsInt(int32_t a);

}  // namespace foot
