/*
 * Holds what a decoder reports in the DecodedImage result and hands the decoder its one pixel
 * block. Allocate checks the size, reads the orientation from the EXIF handed earlier by SetExif,
 * and gives either the caller's block or, when auto-orienting a turned picture, a scratch block of
 * the stored size. Deliver, called after decoding, copies that scratch block turned into a
 * caller's block of the oriented size. SetSizeOnly checks a size the same way without asking for a
 * block.
 */
#include "foot/formats/decode_context_p.h"

#include <utility>

#include "foot/formats/exif_orientation_p.h"
#include "foot/formats/format_errors_p.h"
#include "foot/formats/orient_pixels_p.h"
#include "foot/image/foot_data.h"

namespace foot::formats {

DecodeContext::DecodeContext(std::string file_name, ImageFormat format, uint64_t max_pixels,
                             const PixelBlockFor& allocate)
    : file_name_(std::move(file_name)), max_pixels_(max_pixels), allocate_(allocate) {
  result_.format = format;
}

void DecodeContext::Refuse(const std::string& reason) const {
  RefuseRead(file_name_, std::string(FormatName(result_.format)) + ": " + reason);
}

void DecodeContext::CheckSize(int64_t width, int64_t height) const {
  // Negative sides are refused first: Refuse never returns, so the unsigned casts below never see
  // a negative value.
  if (width < 0 || height < 0) Refuse("negative size (" + SizeText(width, height) + ")");
  // Compared by division: the product of two sides a header gives may not fit in 64 bits.
  if (height != 0 && static_cast<uint64_t>(width) > max_pixels_ / static_cast<uint64_t>(height)) {
    // Floored division keeps the test exact: with a limit of 100, 20 x 6 gives 20 > 16 and is
    // refused, while 20 x 5 gives 20 > 20 and passes.
    Refuse(SizeText(width, height) + " is more than the limit of " + std::to_string(max_pixels_) +
           " pixels");
  }
  // Sides over INT32_MAX are refused before the int32_t casts, which would otherwise truncate
  // them.
  if (width > INT32_MAX || height > INT32_MAX ||
      !DataSizeFits(static_cast<int32_t>(width), static_cast<int32_t>(height))) {
    Refuse(SizeText(width, height) + " is more than an image can hold");
  }
}

uint8_t* DecodeContext::Allocate(int64_t width, int64_t height) {
  CheckSize(width, height);
  if (allocated_) Refuse("the decoder asked twice for its pixels");
  allocated_ = true;
  result_.width = static_cast<int32_t>(width);
  result_.height = static_cast<int32_t>(height);
  // The orientation comes from exif_, so the decoder must call SetExif before Allocate.
  result_.orientation = ExifOrientation(exif_);
  if (!auto_orient_ || result_.orientation == 1) {
    bits_ = allocate_(result_.width, result_.height);
    return bits_;
  }
  // Decoded as stored into a block of its own (written whole by the decoder, so not
  // cleared), then turned into the caller's by Deliver.
  stored_.reset(static_cast<uint8_t*>(platform::AllocScratch(
      static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)));
  bits_ = stored_.get();
  return bits_;
}

void DecodeContext::Deliver() {
  if (!allocated_ || !auto_orient_ || result_.orientation == 1) return;
  const int32_t width = result_.width, height = result_.height;
  // The stored sides are kept, since OrientPixels reads the scratch block at its stored size.
  if (SwapsSides(result_.orientation)) std::swap(result_.width, result_.height);
  uint8_t* out = allocate_(result_.width, result_.height);
  OrientPixels(stored_.get(), width, height, result_.orientation, out);
  stored_.reset();
  bits_ = out;
}

void DecodeContext::SetSizeOnly(int64_t width, int64_t height) {
  CheckSize(width, height);
  result_.width = static_cast<int32_t>(width);
  result_.height = static_cast<int32_t>(height);
}

void DecodeContext::AddFact(std::string name, std::string value, ImageFact::Kind kind) {
  result_.facts.push_back({std::move(name), std::move(value), kind});
}

void DecodeContext::AddNumber(std::string name, int64_t value) {
  AddFact(std::move(name), std::to_string(value), ImageFact::Number);
}

void DecodeContext::AddText(std::string name, std::string value) {
  AddFact(std::move(name), std::move(value), ImageFact::Text);
}

void DecodeContext::AddTruth(std::string name, bool value) {
  AddFact(std::move(name), value ? "true" : "false", ImageFact::Truth);
}

}  // namespace foot::formats
