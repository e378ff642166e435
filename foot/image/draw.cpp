// The draw operations (the source is this image, the destination the first argument) and
// the choice of the kernel each draw runs.
#include <cstddef>
#include <cstdint>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/draw_clip_p.h"
#include "foot/image/foot_object.h"

namespace foot {

namespace {

WideRect BoundsOf(const TFoot& image) {
  return WideRect{0, 0, image.Data->Width, image.Data->Height};
}

// An image a draw can read or write: not empty, and with a pixel block (a record
// emptied for reloading keeps its size but has none).
bool HasPixels(const TFoot& image) {
  return !image.IsEmpty() && image.Data->Bits != nullptr;
}

// The context of the block s of source whose first pixel lands on (d_left, d_top) of dest.
void FillContext(TBlendContext& c, const TFoot& source, const TFoot& dest, const WideRect& s,
                 int64_t d_left, int64_t d_top) {
  const int64_t width = s.Right - s.Left;
  c.Src = source.PixelPtr(Narrow(s.Left), Narrow(s.Top));
  c.Dst = dest.PixelPtr(Narrow(d_left), Narrow(d_top));
  c.Width = Narrow(width);
  c.Height = Narrow(s.Bottom - s.Top);
  c.SrcGap = Narrow(int64_t{source.Data->LineSize} - 4 * width);
  c.DstGap = Narrow(int64_t{dest.Data->LineSize} - 4 * width);
}

// True when the two pixel blocks share bytes, as an image drawn onto itself does.
bool BlocksShareBytes(const TFootData& a, const TFootData& b) {
  if (a.Bits == nullptr || b.Bits == nullptr) return false;
  const auto a_first = reinterpret_cast<std::uintptr_t>(a.Bits);
  const auto b_first = reinterpret_cast<std::uintptr_t>(b.Bits);
  return a_first < b_first + static_cast<std::uintptr_t>(b.ByteSize) &&
         b_first < a_first + static_cast<std::uintptr_t>(a.ByteSize);
}

}  // namespace

bool TFoot::SelectKernel(TBlendKernel& kernel, const TFoot& dest, uint8_t opacity,
                         uint32_t& mode) const {
  uint32_t m = mode & DrawModeMask;
  if (m == dmDefault) m = static_cast<uint32_t>(DefaultDrawMode);
  m = SimplifyDrawMode(m, opacity);
  mode = ResolvedDrawMode(mode, m);
  BlendKernelId id{};
  if (!LookupKernel(m, mode, id)) return false;
  // The installed kernels assume areas that share no bytes; the reference reads each
  // pixel before it writes it, row after row, and its result is the one defined when
  // the areas overlap.
  kernel = BlocksShareBytes(*Data, *dest.Data) ? KernelInfo(id).Reference
                                               : BlendKernels[static_cast<std::size_t>(id)];
  return opacity != 0;
}

void TFoot::Draw(TFoot* dest, uint8_t opacity, uint32_t mode, bool skip_unique) {
  if (dest == nullptr) return;
  if (!skip_unique) dest->MakeUnique(false);
  DrawArea(dest, MakeRect(0, 0, dest->Data->Width, dest->Data->Height), opacity, mode);
}

void TFoot::DrawAt(TFoot* dest, TPoint p, uint8_t opacity, uint32_t mode, bool skip_unique) {
  if (dest == nullptr) return;
  if (!skip_unique) dest->MakeUnique(false);
  DrawArea(dest, MakeRect(p.X, p.Y, dest->Data->Width, dest->Data->Height), opacity, mode);
}

void TFoot::DrawInRect(TFoot* dest, TRect r, uint8_t opacity, uint32_t mode, bool skip_unique) {
  if (dest == nullptr) return;
  if (!skip_unique) dest->MakeUnique(false);
  DrawArea(dest, r, opacity, mode);
}

void TFoot::DrawArea(TFoot* dest, TRect dst_rect, uint8_t opacity, uint32_t mode) const {
  TRect src_rect = MakeRect(0, 0, Data->Width, Data->Height);
  TBlendKernel kernel = nullptr;
  if (!SelectKernel(kernel, *dest, opacity, mode)) return;
  if (DrawTiled(kernel, dest, dst_rect, src_rect, opacity, mode)) return;
  TBlendContext context;
  if (ClipDraw(context, dest, dst_rect, src_rect)) kernel(context, opacity);
}

bool TFoot::DrawTiled(TBlendKernel kernel, TFoot* dest, TRect dst_rect, TRect src_rect,
                      uint8_t opacity, uint32_t mode) const {
  if ((mode & dfTile) == 0 || !HasPixels(*this) || !HasPixels(*dest)) return false;
  WideRect s = Widen(src_rect);
  WideRect d = Widen(dst_rect);
  const WideRect dst_bounds = BoundsOf(*dest);
  ClipAreas(s, d, BoundsOf(*this), dst_bounds);
  if (WideRectIsEmpty(s)) return false;
  if (d.Right - d.Left <= s.Right - s.Left && d.Bottom - d.Top <= s.Bottom - s.Top) return false;
  // d is inside dest here whenever it is not empty, and every tile is at least 1 x 1:
  // the loops below always advance.
  const int64_t top = d.Top;
  const int64_t right = s.Right;
  const int64_t bottom = s.Bottom;
  TBlendContext context;
  for (; d.Left < d.Right; d.Left += s.Right - s.Left) {
    for (d.Top = top; d.Top < d.Bottom; d.Top += s.Bottom - s.Top) {
      s.Right = right;
      s.Bottom = bottom;
      CutToRoom(s, d, dst_bounds);
      FillContext(context, *this, *dest, s, d.Left, d.Top);
      kernel(context, opacity);
    }
  }
  return true;
}

bool TFoot::ClipDraw(TBlendContext& context, TFoot* dest, TRect& dst_rect, TRect& src_rect) const {
  bool ok = HasPixels(*this) && HasPixels(*dest);
  WideRect s = Widen(src_rect);
  WideRect d = Widen(dst_rect);
  const WideRect dst_bounds = BoundsOf(*dest);
  ClipAreas(s, d, BoundsOf(*this), dst_bounds);
  CutToRoom(s, d, dst_bounds);
  if (WideRectIsEmpty(s)) ok = false;
  FillContext(context, *this, *dest, s, d.Left, d.Top);
  src_rect = Narrow(s);
  dst_rect = Narrow(d);
  // Both first pixels lie inside their images whenever the area is to be drawn.
  return ok && context.Src != nullptr && context.Dst != nullptr;
}

}  // namespace foot
