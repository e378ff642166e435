// Any input through the picture readers; the seeds (fuzz/corpus/jpeg_format) steer it to
// the JPEG reader.
#include "decode_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return foot::fuzz::DecodeInput(data, size);
}
