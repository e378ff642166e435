// The kernel table of one instruction set V, built from the kernel list: the vector form
// of each rule, and for CopyAll the move of the whole area at once. Included once by each
// instruction-set file.
#pragma once

#include "foot/image/blend/blend_kernel_list_p.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/image/blend/blend_kernels_simd_p.h"

namespace foot::simd {

template <class V>
struct VectorKernels {
  template <blend::Rule R, Mode M, KernelFamily F>
  static constexpr TBlendKernel Kernel() {
    using blend::Rule;
    if constexpr (R == Rule::MoveBytes) {
      return &blend::CopyArea;  // built without V's flags: shared by every level
    } else if constexpr (R == Rule::Copy) {
      return &RunKernel<V, CopyBlock<V, M, F>>;
    } else if constexpr (R == Rule::Opaque) {
      return &RunKernel<V, OpaqueBlock<V, M, F>>;
    } else if constexpr (R == Rule::Over) {
      return &RunKernel<V, OverBlock<V, M, F>>;
    } else {
      return &RunKernel<V, AlphaBlock<V, M>>;
    }
  }
};

template <class V>
constexpr FastKernelSet MakeKernelSet() {
  return FastKernelSet{blend::MakeKernelTable<VectorKernels<V>>(), &ScaleBytes<V>};
}

}  // namespace foot::simd
