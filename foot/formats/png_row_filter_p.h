// The rows of a PNG's image data: the library's blue-green-red-alpha pixels as 8-bit
// RGBA, each row behind the byte of the filter that predicts it from its neighbours.
#pragma once

#include <cstdint>
#include <vector>

#include "foot/formats/zlib_stream_p.h"
#include "foot/platform/cpu/simd_level.h"

namespace foot::formats {

enum class RowFilterChoice {
  None,      // every row as it is (for storing without compression)
  Adaptive,  // per row the one of None, Sub, Up and Paeth whose bytes are smallest
};

// Rows First to First + Count - 1 of a Width-pixel image (Width * 4 bytes per row, top
// row first) into Out, (1 + Width * 4) bytes per row. The row above First is read from
// Bits, so any run of rows can be made on its own.
void FilterRows(const uint8_t* bits, int32_t width, int32_t first, int32_t count,
                RowFilterChoice choice, PieceBytes& out);

// How many adaptive FilterRows calls have run their rows through the code for Path:
// Scalar (the portable loop), Avx2 or Avx512; 0 for a level that has no code of its own.
// The code follows the library's chosen level (FOOT_SIMD_LEVEL, FOOT_REFERENCE_KERNELS,
// SetSimdLevelCap, UseReferenceKernels).
uint64_t RowFilterRuns(SimdLevel path);

}  // namespace foot::formats
