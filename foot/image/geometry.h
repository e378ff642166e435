// Points, rectangles and the integer routines that clipping is built from.
// Right and Bottom are exclusive: a rectangle holds Left <= x < Right, Top <= y < Bottom.
//
// Thread safety: plain values and routines that touch nothing shared; any thread may use
// them.
#pragma once

#include <cstdint>

namespace foot {

// A point in pixels: X to the right, Y down.
struct TPoint {
  int32_t X = 0;  // the column
  int32_t Y = 0;  // the row
  // Equal when both coordinates are.
  bool operator==(const TPoint&) const = default;
};

// A rectangle in pixels; Right and Bottom are exclusive.
struct TRect {
  int32_t Left = 0;    // the first column
  int32_t Top = 0;     // the first row
  int32_t Right = 0;   // the first column right of the rectangle
  int32_t Bottom = 0;  // the first row below the rectangle
  // Equal when all four fields are.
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

// The point (x, y).
TPoint MakePoint(int32_t x, int32_t y);
// The rectangle of the four fields, unchecked.
TRect MakeRect(int32_t left, int32_t top, int32_t right, int32_t bottom);
// True when left <= x < right and top <= y < bottom.
bool PointInRect(int32_t x, int32_t y, int32_t left, int32_t top, int32_t right, int32_t bottom);
// True when r holds no pixel: Right <= Left or Bottom <= Top.
bool RectIsEmpty(const TRect& r);
// hi is first raised to lo when below it; then v is clamped into lo..hi.
void ClampInt(int32_t& v, int32_t lo, int32_t hi);
// Intersects r with bounds in place. A rectangle that misses comes back with one axis
// collapsed; callers test the result only for emptiness.
void ClipRect(TRect& r, const TRect& bounds);
// The smaller of a and b.
int32_t MinInt(int32_t a, int32_t b);
// a - b kept inside the 32-bit range.
int32_t SaturatingSub(int32_t a, int32_t b);
// -a for negative a; the smallest 32-bit value has no positive counterpart and wraps to
// itself, as two's complement negation does.
int32_t AbsInt(int32_t a);

}  // namespace foot
