// Imports each input as a mask. The image takes the size the input's header names (when
// that is small), so that most inputs get past the size check; the channel comes from
// the last byte.
#include "fuzz_support.h"

#include <vector>

#include "foot/image/foot_manager.h"
#include "foot/support/exception.h"

namespace {

int32_t Field(const uint8_t* data, std::size_t size, std::size_t at) {
  if (at + 4 > size) return 1;
  return static_cast<int32_t>(uint32_t{data[at]} | uint32_t{data[at + 1]} << 8 |
                              uint32_t{data[at + 2]} << 16 | uint32_t{data[at + 3]} << 24);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace foot;
  fuzz::StartLibrary();
  const int32_t records = FootManager->DataCount;
  const std::string file = fuzz::WriteInput(data, size, ".bmp");
  int32_t w = Field(data, size, 18);
  int32_t h = Field(data, size, 22);
  if (h < 0 && h != INT32_MIN) h = -h;
  if (w < 0 || h < 0 || w > 4096 || h > 4096 || int64_t{w} * h > 4096) w = h = 1;
  const int32_t channel = size != 0 ? data[size - 1] % 6 - 1 : 0;
  {
    TFoot image;
    image.SetSize(w, h, false);
    std::vector<uint8_t> before;
    if (image.Data->Bits != nullptr) {
      for (int32_t i = 0; i < image.Data->ByteSize; ++i)
        image.Data->Bits[i] = static_cast<uint8_t>(i);
      before.assign(image.Data->Bits, image.Data->Bits + image.Data->ByteSize);
    }
    bool imported = false;
    try {
      imported = image.ImportAlpha(file, channel, false);
    } catch (const Exception&) {
      // A refused mask or a stream error changes no alpha.
    }
    fuzz::CheckImage(image);
    // Colour bytes never change, and alpha only on success.
    for (std::size_t i = 0; i < before.size(); ++i) {
      if ((i % 4 != 3 || !imported) && image.Data->Bits[i] != before[i]) __builtin_trap();
    }
  }
  fuzz::CheckRecordCount(records);
  return 0;
}
