// The kernel table of one instruction set V, built from the kernel list: the vector form
// of each rule, and for CopyAll the move of the whole area at once. Included once by each
// instruction-set file.
#pragma once

#include "foot/image/blend/blend_kernel_list_p.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/image/blend/blend_kernels_simd_p.h"

namespace foot::simd {

// The block rule of V for a kernel's rule, mode and family (none for MoveBytes).
template <class V, blend::Rule R, Mode M, KernelFamily F>
constexpr auto BlockRuleOf() {
  using blend::Rule;
  if constexpr (R == Rule::Copy) {
    return CopyBlock<V, M, F>{};
  } else if constexpr (R == Rule::Opaque) {
    return OpaqueBlock<V, M, F>{};
  } else if constexpr (R == Rule::Over) {
    return OverBlock<V, M, F>{};
  } else {
    return AlphaBlock<V, M>{};
  }
}

template <class V>
struct VectorKernels {
  template <blend::Rule R, Mode M, KernelFamily F>
  static constexpr TBlendKernel Kernel() {
    if constexpr (R == blend::Rule::MoveBytes) {
      return &blend::CopyArea;  // built without V's flags: shared by every level
    } else {
      return &RunKernel<V, decltype(BlockRuleOf<V, R, M, F>()), blend::IndexOf(R, M, F)>;
    }
  }
};

template <class V>
struct VectorCountingKernels {
  template <blend::Rule R, Mode M, KernelFamily F>
  static constexpr TBlendCountingKernel Kernel() {
    if constexpr (R == blend::Rule::MoveBytes) {
      return nullptr;
    } else {
      return &RunCountingKernel<V, decltype(BlockRuleOf<V, R, M, F>())>;
    }
  }
};

template <class V>
constexpr FastKernelSet MakeKernelSet() {
  return FastKernelSet{blend::MakeKernelTable<VectorKernels<V>>(),
                       blend::MakeKernelTable<VectorCountingKernels<V>>(), &ScaleBytes<V>};
}

}  // namespace foot::simd
