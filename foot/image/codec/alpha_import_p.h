// Which code the mask import turned its rows into alpha with, counted for the tests.
#pragma once

#include <cstdint>

#include "foot/platform/cpu/simd_level.h"

namespace foot {

// How many ImportAlpha calls have run their mask rows through the code for Path: Scalar
// (the portable loop) or Avx2; 0 for a level that has no code of its own.
uint64_t AlphaImportRuns(SimdLevel path);

}  // namespace foot
