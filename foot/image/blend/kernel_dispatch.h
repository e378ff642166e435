// Which implementation of the blend kernels the draws use. BlendKernels starts as the
// scalar reference; InitFoot writes over it the fastest set the processor runs (SSE2 on
// every x86-64, AVX2 where present, AVX-512 where the processor has F, BW, DQ and VL and the
// system saves the ZMM registers), and these switches move between them so that every
// set can be compared with the reference on one machine.
//
// Environment, read once by InitFoot:
//   FOOT_REFERENCE_KERNELS=1                  keep the reference kernels
//   FOOT_SIMD_LEVEL=scalar|sse2|avx2|avx512   cap the instruction set
//
// The switches rewrite BlendKernels: call them while no draw is running.
#pragma once

#include <cstdint>
#include <string_view>

namespace foot {

enum class SimdLevel : uint8_t { Scalar, Sse2, Avx2, Avx512 };

// "scalar", "sse2", "avx2", "avx512".
const char* SimdLevelName(SimdLevel level);
// The level a name above stands for; false for any other text.
bool ParseSimdLevel(std::string_view name, SimdLevel& level);

// The best level this build and processor can run.
SimdLevel SupportedSimdLevel();
// The level whose kernels BlendKernels holds now (Scalar: the reference kernels).
SimdLevel ActiveSimdLevel();

// Installs the kernels of min(Cap, SupportedSimdLevel()), or the reference while the
// reference kernels are forced; the cap stays for later switches.
void SetSimdLevelCap(SimdLevel cap);
// True: the reference kernels whatever the cap; false: back to the capped level.
void UseReferenceKernels(bool on);

// Called once by InitFoot: applies the environment above and installs the kernels.
void InstallFastKernels();

}  // namespace foot
