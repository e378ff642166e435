#include "foot/formats/jpeg_arithmetic_p.h"

#include <cstring>

namespace foot::formats {

namespace {

// A restart marker ends a restart interval's data, not the scan's.
bool IsRestartMarker(int marker) {
  return marker >= 0xD0 && marker <= 0xD7;
}

}  // namespace

bool ArithmeticDataTooShort(const jpeg_decompress_struct& info) {
  if (!info.arith_code) return false;
  uint64_t blocks = 0;
  for (int i = 0; i < info.num_components; ++i) {
    blocks += uint64_t{info.comp_info[i].width_in_blocks} * info.comp_info[i].height_in_blocks;
  }
  return uint64_t{info.src->bytes_in_buffer} * DataFloorBlocks < blocks;
}

ArithmeticTail::ArithmeticTail(const jpeg_decompress_struct& info)
    : watching_(info.arith_code && !info.progressive_mode &&
                info.comps_in_scan == info.num_components),
      rows_per_band_(int64_t{info.max_v_samp_factor} * DCTSIZE) {}

bool ArithmeticTail::RowInvented(const jpeg_decompress_struct& info, const uint8_t* row,
                                 const uint8_t* previous, std::size_t line) {
  if (!watching_) return false;
  const int64_t y = int64_t{info.output_scanline} - 1;
  if (zeros_from_ < 0) {
    // The decoder met the next marker: the data ran out in the row of MCUs being decoded,
    // which may run a row of MCUs ahead of the rows that came out (for the upsampling's
    // context). Rows after those two are made of zeros alone.
    if (info.unread_marker != 0 && !IsRestartMarker(info.unread_marker)) {
      zeros_from_ = y + 1 + 2 * rows_per_band_;
    }
    return false;
  }
  return y >= zeros_from_ && previous != nullptr && std::memcmp(row, previous, line) != 0;
}

}  // namespace foot::formats
