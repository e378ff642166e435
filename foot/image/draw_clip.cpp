/*
 * Widens 32-bit rectangles to 64 bits, narrows them back with saturation, and clips a source area
 * and a destination area against each other's start and their images' bounds.
 */
#include "foot/image/draw_clip_p.h"

#include <algorithm>
#include <limits>

namespace foot {

WideRect Widen(const TRect& r) {
  return WideRect{r.Left, r.Top, r.Right, r.Bottom};
}

int32_t Narrow(int64_t v) {
  return static_cast<int32_t>(std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(),
                                                  std::numeric_limits<int32_t>::max()));
}

TRect Narrow(const WideRect& r) {
  return MakeRect(Narrow(r.Left), Narrow(r.Top), Narrow(r.Right), Narrow(r.Bottom));
}

bool WideRectIsEmpty(const WideRect& r) {
  return r.Right <= r.Left || r.Bottom <= r.Top;
}

void ClipAreas(WideRect& s, WideRect& d, const WideRect& src_bounds, const WideRect& dst_bounds) {
  // Each shift uses the other area's unclipped start: s.Left -3 with d.Left 10 moves d.Left to 13,
  // and only then is s clipped to start at 0.
  if (s.Left < 0) d.Left -= s.Left;
  if (s.Top < 0) d.Top -= s.Top;
  ClipRectFields(s, src_bounds);
  if (d.Left < 0) s.Left -= d.Left;
  if (d.Top < 0) s.Top -= d.Top;
  ClipRectFields(d, dst_bounds);
}

void CutToRoom(WideRect& s, const WideRect& d, const WideRect& dst_bounds) {
  // E.g. d.Left 10, d.Right 50, destination Right 40 and s.Left 0 cap s.Right at 30.
  ClampValue<int64_t>(s.Right, 0, std::min(d.Right, dst_bounds.Right) + s.Left - d.Left);
  ClampValue<int64_t>(s.Bottom, 0, std::min(d.Bottom, dst_bounds.Bottom) + s.Top - d.Top);
}

}  // namespace foot
