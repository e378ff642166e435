// Loads each input as a ".f" file into an image that held pixels before.
#include "fuzz_support.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return foot::fuzz::LoadInput(data, size, ".f");
}
