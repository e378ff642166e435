// The vector kernel sets, one per instruction set, as the kernel dispatch installs them
// and the exactness tests compare them. Each set is made from the kernel list in its own
// file, compiled with that instruction set's flags; a set is null where the build has no
// such file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foot/image/blend/blend_kernels.h"

namespace foot {

// A kernel that also returns how many of the whole blocks of the area's last row it
// computed (not copied or left alone).
using TBlendCountingKernel = int32_t (*)(const TBlendContext& c, uint8_t op);

struct FastKernelSet {
  // Indexed by BlendKernelId, every entry set; for areas that share no bytes.
  std::array<TBlendKernel, BlendKernelCount> Kernels;
  // The same kernels counting, for another set's kernels to call (CopyAll, which moves
  // whole areas, has none).
  std::array<TBlendCountingKernel, BlendKernelCount> Counting;
  // (W * Delta) div A per byte with the kernels' divider, for n bytes (a multiple of 64);
  // A is 1..255 and W 0..A.
  void (*ScaleBytes)(const uint8_t* delta, uint8_t w, uint8_t a, uint8_t* q, std::size_t n);
};

const FastKernelSet* Sse2KernelSet();
const FastKernelSet* Avx2KernelSet();
const FastKernelSet* Avx512KernelSet();

}  // namespace foot
