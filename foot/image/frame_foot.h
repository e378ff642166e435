// Nine-part frame images: an image that rebuilds its pixels from a frame set (four
// corners placed once, four edges repeated along the sides, a centre repeated over the
// middle) whenever its size changes, so that a frame of any size is drawn without scaling.
//
// Thread safety: the pixel store (FootManager) has no lock of its own. Making, freeing,
// loading, saving, resizing and drawing images all touch it: do them on one thread at a
// time, or under one lock of the program's own (the foot command holds one for them).
#pragma once

#include <cstdint>

#include "foot/image/foot_class.h"
#include "foot/image/foot_data.h"
#include "foot/image/foot_object.h"

namespace foot {

// An image built from a frame set at whatever size it is given.
class TFrameFoot : public TFoot {
 public:
  TFrameFoot() = default;
  // Gives back its reference to Frame.
  ~TFrameFoot() override;
  TFrameFoot(const TFrameFoot&) = delete;
  TFrameFoot& operator=(const TFrameFoot&) = delete;
  const char* ClassName() const override { return "TFrameFoot"; }

  // Uses set as the frame set, taking one reference to it and giving back the one held
  // before; null leaves the image without a set. Does not rebuild: the next change of
  // size does, or a call to RebuildFrame.
  void SetFrame(TFootFrameData* set);

  // Redraws the whole image from Frame at its current size: the centre tiled first, then
  // the four corners, then the four edges tiled, each drawn straight from the set's
  // block. Parts of size 0 are skipped; pixels no part covers keep what they held. Does
  // nothing when the image is empty or has no frame set. SetSize calls it after every
  // real change of size.
  void RebuildFrame() override;

  // The frame set the image is built from; this image holds one reference to it.
  TFootFrameData* Frame = nullptr;
  // True: the centre covers the whole image and the border parts are blended over it by
  // their alpha. False: the centre covers the area inside the corners and the border
  // parts are copied, alpha included.
  bool FillCentre = false;
};

// The class reference of frame images.
inline constexpr TFootClass FrameFootClass = &CreateFootOf<TFrameFoot>;

}  // namespace foot
