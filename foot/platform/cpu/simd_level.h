// The instruction-set levels the library has vector code for. Every choice of code (the
// blend kernels, the mask import's rows, the PNG writer's row filters) follows one level:
// the best the processor runs, capped by FOOT_SIMD_LEVEL or SetSimdLevelCap, or the
// portable code everywhere while FOOT_REFERENCE_KERNELS=1 or UseReferenceKernels(true)
// forces it (see kernel_dispatch.h).
//
// Thread safety: the routines touch nothing shared; any thread may call them.
#pragma once

#include <cstdint>
#include <string_view>

namespace foot {

// The levels, lowest first: Scalar is the portable (reference) code.
// An instruction-set level, lowest first; Scalar is the portable code.
enum class SimdLevel : uint8_t { Scalar, Sse2, Avx2, Avx512 };

// "scalar", "sse2", "avx2", "avx512".
const char* SimdLevelName(SimdLevel level);
// The level a name above stands for; false for any other text.
bool ParseSimdLevel(std::string_view name, SimdLevel& level);

}  // namespace foot
