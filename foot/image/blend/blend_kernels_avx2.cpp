// The vector kernels for AVX2 (32-byte blocks, eight pixels). Built with -mavx2; run
// only where the processor reports AVX2.
#include "foot/image/blend/blend_kernels_fast_p.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include "foot/image/blend/blend_avx2_ops_p.h"
#include "foot/image/blend/blend_kernels_set_p.h"

namespace foot {

namespace {

// Constant-initialised: no code of this file runs before the processor is asked.
constexpr FastKernelSet Set = simd::MakeKernelSet<Avx2>();

}  // namespace

const FastKernelSet* Avx2KernelSet() {
  return &Set;
}

}  // namespace foot

#else

namespace foot {
const FastKernelSet* Avx2KernelSet() {
  return nullptr;
}
}  // namespace foot

#endif
