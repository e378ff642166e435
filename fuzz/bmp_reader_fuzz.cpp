// Loads each input as a ".bmp" file into an image that held pixels before.
#include "fuzz_support.h"

#include "foot/image/foot_manager.h"
#include "foot/support/exception.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace foot;
  fuzz::StartLibrary();
  const int32_t records = FootManager->DataCount;
  const std::string file = fuzz::WriteInput(data, size, ".bmp");
  {
    TFoot image;
    image.SetSize(2, 3, false);
    try {
      image.LoadFromFile(file);
    } catch (const Exception&) {
      // A refused file or a stream error: the image must still be valid below.
    }
    fuzz::CheckImage(image);
  }
  fuzz::CheckRecordCount(records);
  return 0;
}
