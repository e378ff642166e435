#include "foot/image/foot_data.h"

namespace foot {

bool DataSizeFits(int32_t w, int32_t h) {
  if (w < 0 || h < 0) return false;
  // The line first: with it below 2^31, the byte count cannot overflow 64 bits.
  const int64_t line_size = int64_t{w} * 4;
  return line_size <= INT32_MAX && line_size * h <= INT32_MAX;
}

bool SetDataSize(TFootData& data, int32_t w, int32_t h) {
  if (!DataSizeFits(w, h)) return false;
  data.Width = w;
  data.Height = h;
  data.PixelCount = w * h;
  data.ByteSize = w * h * 4;
  data.LineSize = w * 4;
  return true;
}

}  // namespace foot
