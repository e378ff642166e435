// Loads each input as a ".bmp" file into an image that held pixels before.
#include "fuzz_support.h"

#include "foot/image/foot_manager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  using namespace foot;
  fuzz::StartLibrary();
  const int32_t records = FootManager->DataCount;
  const std::string file = fuzz::WriteInput(data, size, ".bmp");
  {
    TFoot image;
    image.SetSize(2, 3, false);
    image.LoadFromFile(file);
    fuzz::CheckImage(image);
  }
  fuzz::CheckRecordCount(records);
  return 0;
}
