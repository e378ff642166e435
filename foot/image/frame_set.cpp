/*
 * Fills a frame set from nine part images. MakeFrameData gets the set from FootManager by name and
 * copies each part into it with CopyPart, but only when the set was not found live. Each part gets
 * its own zeroed block holding a copy of the image's pixels, along with its width and height.
 */
#include "foot/image/frame_set.h"

#include <cstddef>
#include <cstring>

#include "foot/image/foot_manager.h"
#include "foot/platform/win32/memory.h"

namespace foot {

namespace {

// Part i of set as a copy of image (size 0 when it has no pixels).
void CopyPart(TFootFrameData& set, std::size_t i, const TFoot* image) {
  // The part's old block is freed and the part reset first, so a set emptied for reloading keeps
  // nothing from before; an image with nothing to copy leaves the part at size 0.
  platform::FreeMem(set.Bits[i]);
  set.Bits[i] = nullptr;
  set.Width[i] = 0;
  set.Height[i] = 0;
  if (image == nullptr || image->IsEmpty() || image->Data->Bits == nullptr) return;
  const TFootData& data = *image->Data;
  const auto size = static_cast<std::size_t>(data.ByteSize);
  auto* block = static_cast<uint8_t*>(platform::AllocZeroed(size));
  std::memcpy(block, data.Bits, size);
  set.Bits[i] = block;
  set.Width[i] = data.Width;
  set.Height[i] = data.Height;
}

}  // namespace

TFootFrameData* MakeFrameData(const std::string& name,
                              const std::array<const TFoot*, FramePartCount>& parts) {
  bool found = false;
  auto* set = static_cast<TFootFrameData*>(FootManager->AcquireData(name, KindFrameData, found));
  if (set == nullptr || found) return set;
  try {
    for (std::size_t i = 0; i < parts.size(); ++i)
      CopyPart(*set, i, parts[i]);
  } catch (...) {
    // A failing copy gives back the reference taken above before the exception goes on, so the
    // caller is left holding none.
    FootManager->ReleaseData(set, KindFrameData);
    throw;
  }
  return set;
}

}  // namespace foot
