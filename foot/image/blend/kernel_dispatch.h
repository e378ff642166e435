// Which implementation of the blend kernels the draws use. BlendKernels starts as the
// scalar reference; InitFoot writes over it the fastest set the processor runs (SSE2 on
// every x86-64, AVX2 where present, AVX-512 where the processor has F, BW, DQ and VL and the
// system saves the ZMM registers), and these switches move between them so that every
// set can be compared with the reference on one machine. The same level, cap and forcing
// choose the library's other vector code too (the mask import's rows, the PNG writer's
// row filters), which follows a switch from its next call on.
//
// Environment, read by the first choice and again by InitFoot:
//   FOOT_REFERENCE_KERNELS=1                  keep the reference kernels (and the
//                                             portable code everywhere)
//   FOOT_SIMD_LEVEL=scalar|sse2|avx2|avx512   cap the instruction set
//
// Thread safety: the switches rewrite BlendKernels: call them while no draw is running.
// Switches from several threads at once are taken one after another.
#pragma once

#include "foot/platform/cpu/simd_level.h"

namespace foot {

// The best level this build and processor can run.
SimdLevel SupportedSimdLevel();
// The level whose kernels BlendKernels holds now (Scalar: the reference kernels).
SimdLevel ActiveSimdLevel();

// Installs the kernels of min(Cap, SupportedSimdLevel()), or the reference while the
// reference kernels are forced; the cap stays for later switches and holds for the
// library's other vector code too.
void SetSimdLevelCap(SimdLevel cap);
// True: the reference kernels (and the portable code everywhere) whatever the cap; false:
// back to the capped level.
void UseReferenceKernels(bool on);

// Called by InitFoot: applies the environment above again and installs the kernels.
void InstallFastKernels();

}  // namespace foot
