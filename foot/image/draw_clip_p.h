// The clipping rule of the draws, on 64-bit copies of the rectangles: for points and
// rectangles anywhere in the 32-bit range its sums stay exact, and only the results go
// back to 32 bits.
#pragma once

#include <cstdint>

#include "foot/image/geometry.h"

namespace foot {

struct WideRect {
  int64_t Left = 0;
  int64_t Top = 0;
  int64_t Right = 0;
  int64_t Bottom = 0;
};

WideRect Widen(const TRect& r);
// v clamped into the 32-bit range.
int32_t Narrow(int64_t v);
TRect Narrow(const WideRect& r);
bool WideRectIsEmpty(const WideRect& r);

// s is the source area in source coordinates, d the destination area in destination
// coordinates; src_bounds and dst_bounds are the images' bounds (0, 0, Width, Height).
// A source area that begins left of or above its image moves d's start right or down
// by as much, s is clipped to its image, a destination area that begins left of or
// above its image skips as many source columns or rows, and d is clipped to its image.
void ClipAreas(WideRect& s, WideRect& d, const WideRect& src_bounds, const WideRect& dst_bounds);

// Cuts s's right and bottom to the room that d leaves from (d.Left, d.Top) inside the
// destination.
void CutToRoom(WideRect& s, const WideRect& d, const WideRect& dst_bounds);

}  // namespace foot
