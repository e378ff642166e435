#include "foot/image/frame_foot.h"

#include <memory>

#include "foot/image/blend/draw_mode.h"
#include "foot/image/foot_manager.h"
#include "foot/image/geometry.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

// How one part is placed: Draw at the top-left corner, DrawAt a point (the rectangle's
// Left and Top), or DrawInRect.
enum class Placing { Corner, At, InRect };

struct FrameStep {
  int32_t Index;
  Placing How;
  TRect Place;
  uint32_t Mode;
};

// Takes a borrowed part block back from the temporary image on every way out, so that
// freeing it never frees a part of the frame set.
class BorrowedPart {
 public:
  explicit BorrowedPart(TFoot& window) : window_(window) {}
  ~BorrowedPart() { window_.SetBits(nullptr); }
  BorrowedPart(const BorrowedPart&) = delete;
  BorrowedPart& operator=(const BorrowedPart&) = delete;

 private:
  TFoot& window_;
};

}  // namespace

bool TFoot::AssignFramePart(TFrameFoot* frame, int32_t index, bool copy_bits, bool skip_unique) {
  if (frame == nullptr || frame->Frame == nullptr) return false;
  // The part arrays hold nine entries; any other index would read past them.
  if (index < 0 || index >= FramePartCount) return false;
  const TFootFrameData& set = *frame->Frame;
  const auto part = static_cast<std::size_t>(index);
  // A size no record can hold (negative, or too many bytes) is refused before anything
  // changes.
  if (!DataSizeFits(set.Width[part], set.Height[part])) return false;
  return ReplacePixels(set.Bits[part], set.Width[part], set.Height[part], copy_bits, skip_unique);
}

TFrameFoot::~TFrameFoot() {
  if (FootManager == nullptr) return;
  // As for the image: an error here is logged, not raised out of the destructor.
  try {
    FootManager->ReleaseData(Frame, KindFrameData);
  } catch (...) {
    LogCaught("TFrameFoot.Destroy");
  }
}

void TFrameFoot::SetFrame(TFootFrameData* set) {
  if (set != nullptr) ++set->RefCount;  // first, so that setting the same set keeps it
  TFootFrameData* old = Frame;
  Frame = set;
  FootManager->ReleaseData(old, KindFrameData);
}

void TFrameFoot::RebuildFrame() {
  const int32_t iw = Data->Width;
  const int32_t ih = Data->Height;
  if (iw == 0 || ih == 0 || Frame == nullptr) return;
  const auto w = [this](int part) { return Frame->Width[part]; };
  const auto h = [this](int part) { return Frame->Height[part]; };
  // Where a part N wide or high begins against the right or bottom edge. The part sizes
  // are not checked against each other: the differences saturate, and an edge past the
  // 32-bit range clips the same as one at its end.
  const auto from_right = [iw](int32_t n) { return SaturatingSub(iw, n); };
  const auto from_bottom = [ih](int32_t n) { return SaturatingSub(ih, n); };
  const uint32_t m = FillCentre ? dmBlend : dmCopy;
  const TRect centre =
      FillCentre ? MakeRect(0, 0, iw, ih)
                 : MakeRect(w(FrameTopLeft), h(FrameTopLeft), from_right(w(FrameBottomRight)),
                            from_bottom(h(FrameBottomRight)));
  // In drawing order: the centre under everything, the corners under the edges.
  const FrameStep steps[] = {
      {FrameCentre, Placing::InRect, centre, dmCopy | dfTile},
      {FrameTopLeft, Placing::Corner, TRect{}, m},
      {FrameTopRight, Placing::At, MakeRect(from_right(w(FrameTopRight)), 0, 0, 0), m},
      {FrameBottomLeft, Placing::At, MakeRect(0, from_bottom(h(FrameBottomLeft)), 0, 0), m},
      {FrameBottomRight, Placing::At,
       MakeRect(from_right(w(FrameBottomRight)), from_bottom(h(FrameBottomRight)), 0, 0), m},
      {FrameLeft, Placing::InRect,
       MakeRect(0, h(FrameTopLeft), w(FrameLeft), from_bottom(h(FrameBottomLeft))), m | dfTile},
      {FrameRight, Placing::InRect,
       MakeRect(from_right(w(FrameRight)), h(FrameTopRight), iw, from_bottom(h(FrameBottomRight))),
       m | dfTile},
      {FrameTop, Placing::InRect,
       MakeRect(w(FrameTopLeft), 0, from_right(w(FrameTopRight)), h(FrameTop)), m | dfTile},
      {FrameBottom, Placing::InRect,
       MakeRect(w(FrameBottomLeft), from_bottom(h(FrameBottom)), from_right(w(FrameBottomRight)),
                ih),
       m | dfTile},
  };
  // A window onto one part at a time: it borrows the part's block, never copies it.
  const auto window = std::make_unique<TFoot>();
  for (const FrameStep& step : steps) {
    if (!window->AssignFramePart(this, step.Index, false, true)) continue;
    const BorrowedPart borrowed(*window);
    switch (step.How) {
      case Placing::Corner:
        window->Draw(this, 255, step.Mode, false);
        break;
      case Placing::At:
        window->DrawAt(this, MakePoint(step.Place.Left, step.Place.Top), 255, step.Mode, false);
        break;
      case Placing::InRect:
        window->DrawInRect(this, step.Place, 255, step.Mode, false);
        break;
    }
  }
}

}  // namespace foot
