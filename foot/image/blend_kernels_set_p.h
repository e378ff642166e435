// The table of vector kernels for one instruction set V: every kernel of the reference
// table but CopyAll, in BlendKernelId order. Included once by each instruction-set file.
#pragma once

#include "foot/image/blend_kernels_fast.h"
#include "foot/image/blend_kernels_simd_p.h"

namespace foot::simd {

// Instantiates RunKernel over V's block routines, one per kernel. The entries must keep
// BlendKernelId order, because the dispatcher copies Kernels[i] into BlendKernels[i] by index.
template <class V>
constexpr FastKernelSet MakeKernelSet() {
  using F = KernelFamily;
  // Being constexpr, the set is built at compile time, so no V instruction runs until one of its
  // kernels is called. The CopyAll slot holds null, and the last member is V's lane divider.
  return FastKernelSet{
      {{
          nullptr,  // CopyAll
          &RunKernel<V, CopyBlock<V, Mode::Copy, F::Color>>,
          &RunKernel<V, CopyBlock<V, Mode::Copy, F::Alpha>>,
          &RunKernel<V, CopyBlock<V, Mode::Keyed, F::All>>,
          &RunKernel<V, CopyBlock<V, Mode::Keyed, F::Color>>,
          &RunKernel<V, CopyBlock<V, Mode::Keyed, F::Alpha>>,
          &RunKernel<V, OpaqueBlock<V, Mode::Fade, F::All>>,
          &RunKernel<V, OpaqueBlock<V, Mode::Fade, F::Color>>,
          &RunKernel<V, OverBlock<V, Mode::Fade, F::All>>,
          &RunKernel<V, OverBlock<V, Mode::Fade, F::Color>>,
          &RunKernel<V, AlphaBlock<V, Mode::Fade>>,
          &RunKernel<V, OpaqueBlock<V, Mode::KeyedFade, F::All>>,
          &RunKernel<V, OpaqueBlock<V, Mode::KeyedFade, F::Color>>,
          &RunKernel<V, OverBlock<V, Mode::KeyedFade, F::All>>,
          &RunKernel<V, OverBlock<V, Mode::KeyedFade, F::Color>>,
          &RunKernel<V, AlphaBlock<V, Mode::KeyedFade>>,
          &RunKernel<V, OpaqueBlock<V, Mode::Blend, F::All>>,
          &RunKernel<V, OpaqueBlock<V, Mode::Blend, F::Color>>,
          &RunKernel<V, OverBlock<V, Mode::Blend, F::All>>,
          &RunKernel<V, OverBlock<V, Mode::Blend, F::Color>>,
          &RunKernel<V, AlphaBlock<V, Mode::Blend>>,
          &RunKernel<V, OpaqueBlock<V, Mode::BlendFade, F::All>>,
          &RunKernel<V, OpaqueBlock<V, Mode::BlendFade, F::Color>>,
          &RunKernel<V, OverBlock<V, Mode::BlendFade, F::All>>,
          &RunKernel<V, OverBlock<V, Mode::BlendFade, F::Color>>,
          &RunKernel<V, AlphaBlock<V, Mode::BlendFade>>,
      }},
      &DivideLanes<V>,
  };
}

}  // namespace foot::simd
