#include "foot/image/foot_data.h"

namespace foot {

bool SetDataSize(TFootData& data, int32_t w, int32_t h) {
  if (w < 0 || h < 0) return false;
  // The line first: with it below 2^31, the byte count cannot overflow 64 bits.
  const int64_t line_size = int64_t{w} * 4;
  if (line_size > INT32_MAX) return false;
  const int64_t byte_size = line_size * h;
  if (byte_size > INT32_MAX) return false;
  data.Width = w;
  data.Height = h;
  data.PixelCount = w * h;
  data.ByteSize = static_cast<int32_t>(byte_size);
  data.LineSize = w * 4;
  return true;
}

}  // namespace foot
