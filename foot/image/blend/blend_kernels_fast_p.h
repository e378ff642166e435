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

struct FastKernelSet {
  // Indexed by BlendKernelId, every entry set; for areas that share no bytes.
  std::array<TBlendKernel, BlendKernelCount> Kernels;
  // floor(X / Divisor) per lane with the kernels' divider, for n lanes (a multiple of
  // 16); Divisor is 1..255.
  void (*DivideLanes)(const uint16_t* x, uint8_t divisor, uint16_t* q, std::size_t n);
};

const FastKernelSet* Sse2KernelSet();
const FastKernelSet* Avx2KernelSet();

}  // namespace foot
