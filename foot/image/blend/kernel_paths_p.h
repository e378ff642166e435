// Counts of the way the vector kernels split an area, so that the tests can see which way
// ran: relaxed counters, added to once per kernel call.
#pragma once

#include <atomic>
#include <cstdint>

#include "foot/image/blend/blend_kernels.h"

namespace foot {

// Per kernel, in BlendKernelId order: the bands of rows that a wide set's kernel handed to
// the narrower set's (AVX-512 to AVX2, see simd::RunKernel). A plain array: its element
// access is no function that a file built for one instruction set could share with
// others.
inline std::atomic<uint64_t> NarrowBandsRun[BlendKernelCount]{};

}  // namespace foot
