// Frame sets made from images: the way a program fills a frame set for frame images
// from nine part images of its own.
//
// Thread safety: the pixel store (FootManager) has no lock of its own. Making, freeing,
// loading, saving, resizing and drawing images all touch it: do them on one thread at a
// time, or under one lock of the program's own (the foot command holds one for them).
#pragma once

#include <array>
#include <string>

#include "foot/image/foot_data.h"
#include "foot/image/foot_object.h"

namespace foot {

// The frame set named name, from FootManager (AcquireData, kind 1). A set that holds no
// parts yet (new, or emptied for reloading) gets each part's size and a copy of its
// pixels, in the order of the part indices (FrameTopLeft ... FrameCentre); a set found
// live by name is returned as it is. A null part, or one without pixels, gives a part of
// size 0. The caller holds one reference and gives it back with
// FootManager->ReleaseData(set, KindFrameData). Null for an empty name.
TFootFrameData* MakeFrameData(const std::string& name,
                              const std::array<const TFoot*, FramePartCount>& parts);

}  // namespace foot
