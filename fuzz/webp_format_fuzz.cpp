// Any input through the picture readers; the seeds (fuzz/corpus/webp_format) steer it to
// the WEBP reader.
#include "decode_input.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  return foot::fuzz::DecodeInput(data, size);
}
