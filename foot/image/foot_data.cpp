#include "foot/image/foot_data.h"

namespace foot {

bool SetDataSize(TFootData& data, int32_t w, int32_t h) {
  if (w < 0 || h < 0) return false;
  const int64_t pixel_count = int64_t{w} * int64_t{h};  // at most (2^31 - 1)^2: no overflow
  if (pixel_count > INT32_MAX / 4) return false;
  const int64_t byte_size = pixel_count * 4;
  data.Width = w;
  data.Height = h;
  data.PixelCount = w * h;
  data.ByteSize = static_cast<int32_t>(byte_size);
  data.LineSize = w * 4;
  return true;
}

}  // namespace foot
