#include "foot/image/foot_data.h"

namespace foot {

bool SetDataSize(TFootData& data, int32_t w, int32_t h) {
  if (w < 0 || h < 0) return false;
  const int64_t byte_size = int64_t{w} * int64_t{h} * 4;
  if (byte_size > INT32_MAX || int64_t{w} * 4 > INT32_MAX) return false;
  data.Width = w;
  data.Height = h;
  data.PixelCount = w * h;
  data.ByteSize = static_cast<int32_t>(byte_size);
  data.LineSize = w * 4;
  return true;
}

}  // namespace foot
