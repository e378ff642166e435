#include "foot/image/foot_object.h"

#include <cstring>
#include <memory>
#include <new>
#include <stdexcept>

#include "foot/image/foot_manager.h"
#include "foot/platform/win32/memory.h"
#include "foot/platform/win32/memory_block.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

// The byte count of a w x h image, or std::bad_alloc when it does not fit the record.
std::size_t ByteSizeOrThrow(int32_t w, int32_t h) {
  TFootData probe;
  if (!SetDataSize(probe, w, h)) throw std::bad_alloc();
  return static_cast<std::size_t>(probe.ByteSize);
}

// A new block of size bytes holding a copy of bits; it stays zero when bits is null (a
// record emptied for reloading has no block).
platform::MemBlock CopyOfBlock(const uint8_t* bits, std::size_t size) {
  platform::MemBlock block = platform::NewMemBlock(size);
  if (bits != nullptr && size != 0) std::memcpy(block.get(), bits, size);
  return block;
}

// Puts fresh in the image's place and gives the record it had back to the store.
void TakeRecord(TFoot& image, TFootData* fresh) {
  TFootData* old = image.Data;
  image.Data = fresh;
  FootManager->ReleaseData(old, KindFootData);
}

void CopySize(TFootData& to, const TFootData& from) {
  to.Width = from.Width;
  to.Height = from.Height;
  to.PixelCount = from.PixelCount;
  to.ByteSize = from.ByteSize;
  to.LineSize = from.LineSize;
}

}  // namespace

TFoot::TFoot() {
  if (FootManager == nullptr) throw std::logic_error("TFoot made while the library is stopped");
  Data = static_cast<TFootData*>(FootManager->NewData(KindFootData));
  UpdateHeader();
  FootManager->FootList->Add(this);
  ++FootManager->FootCount;
}

TFoot::~TFoot() {
  if (FootManager == nullptr) return;  // the store is gone, and with it the record
  // An image made under a store that has been stopped and started again since is not in
  // this one: it changes nothing here, and the error of giving its record back is logged
  // instead of escaping the destructor.
  try {
    if (FootManager->FootList->Remove(this) >= 0) --FootManager->FootCount;
    FootManager->ReleaseData(Data, KindFootData);
  } catch (...) {
    LogCaught("TFoot.Destroy");
  }
}

bool TFoot::IsEmpty() const {
  return Data->Width == 0 || Data->Height == 0;
}

uint8_t* TFoot::PixelPtr(int32_t x, int32_t y) const {
  if (!PointInRect(x, y, 0, 0, Data->Width, Data->Height) || Data->Bits == nullptr) {
    return nullptr;
  }
  return Data->Bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(Data->LineSize) +
         static_cast<std::size_t>(x) * 4;
}

void TFoot::SetBits(uint8_t* p) {
  Data->Bits = p;
}

bool TFoot::DataIsShared() const {
  return Data->RefCount > 1 || !Data->Name.empty();
}

void TFoot::MakeUnique(bool skip_unique) {
  if (skip_unique || !DataIsShared()) return;
  platform::MemBlock block = CopyOfBlock(Data->Bits, static_cast<std::size_t>(Data->ByteSize));
  auto* copy = static_cast<TFootData*>(FootManager->NewData(KindFootData));
  CopySize(*copy, *Data);
  copy->Bits = block.release();
  TakeRecord(*this, copy);
}

void TFoot::SetSize(int32_t w, int32_t h, bool skip_unique) {
  ClampInt(w, 0, INT32_MAX);
  ClampInt(h, 0, INT32_MAX);
  if (Data->Width == w && Data->Height == h) return;
  const std::size_t size = ByteSizeOrThrow(w, h);
  if (skip_unique || !DataIsShared()) {
    // Resized in place: the leading bytes stay as they lie, rows are not re-laid out.
    Data->Bits = static_cast<uint8_t*>(
        platform::ReallocZeroed(Data->Bits, static_cast<std::size_t>(Data->ByteSize), size));
    SetDataSize(*Data, w, h);
  } else {
    // The other users keep the old record; this image starts from a new one.
    platform::MemBlock block = platform::NewMemBlock(size);
    auto* fresh = static_cast<TFootData*>(FootManager->NewData(KindFootData));
    SetDataSize(*fresh, w, h);
    fresh->Bits = block.release();
    TakeRecord(*this, fresh);
  }
  UpdateHeader();
  RebuildFrame();
}

void TFoot::UpdateHeader() {
  platform::BitmapInfoHeader& h = BitmapInfo.bmiHeader;
  h.biSize = 40;
  h.biWidth = Data->Width;
  h.biHeight = -Data->Height;
  h.biPlanes = 1;
  h.biBitCount = 32;
  h.biCompression = platform::BI_RGB;
  h.biSizeImage = static_cast<uint32_t>(Data->ByteSize);
  h.biXPelsPerMeter = 0;
  h.biYPelsPerMeter = 0;
  h.biClrUsed = 0;
  h.biClrImportant = 0;
}

bool TFoot::ReplacePixels(uint8_t* bits, int32_t w, int32_t h, bool copy_bits, bool skip_unique) {
  const std::size_t size = ByteSizeOrThrow(w, h);
  platform::MemBlock copy;
  if (copy_bits) copy = CopyOfBlock(bits, size);
  if (!skip_unique && DataIsShared()) {
    TakeRecord(*this, static_cast<TFootData*>(FootManager->NewData(KindFootData)));
  }
  SetDataSize(*Data, w, h);
  uint8_t* replacement = copy_bits ? copy.release() : bits;
  if (Data->Bits != replacement) platform::FreeMem(Data->Bits);  // never the block kept
  Data->Bits = replacement;
  return true;
}

bool TFoot::ClipPaint(TPoint& p, TRect& r) const {
  bool ok = !IsEmpty();
  if (r.Left < 0) p.X = SaturatingSub(p.X, r.Left);
  if (r.Top < 0) p.Y = SaturatingSub(p.Y, r.Top);
  ClipRect(r, MakeRect(0, 0, Data->Width, Data->Height));
  if (p.X < 0) {
    r.Left = SaturatingSub(r.Left, p.X);
    p.X = 0;
  }
  if (p.Y < 0) {
    r.Top = SaturatingSub(r.Top, p.Y);
    p.Y = 0;
  }
  if (RectIsEmpty(r)) ok = false;
  return ok;
}

void TFoot::Paint(platform::DeviceContext* dc, uint32_t rop) {
  TPoint p = MakePoint(0, 0);
  TRect r = MakeRect(0, 0, Data->Width, Data->Height);
  if (!ClipPaint(p, r)) return;
  // A header left stale by ReplacePixels would describe a block the record no longer
  // has; painting then would read outside it.
  if (BitmapInfo.bmiHeader.biWidth != Data->Width ||
      BitmapInfo.bmiHeader.biHeight != -Data->Height) {
    return;
  }
  const int32_t w = r.Right - r.Left;
  const int32_t h = r.Bottom - r.Top;
  platform::StretchDIBits(dc, p.X, p.Y, w, h, r.Left, Data->Height - r.Bottom, w, h, Data->Bits,
                          &BitmapInfo, platform::DIB_RGB_COLORS, rop);
}

}  // namespace foot
