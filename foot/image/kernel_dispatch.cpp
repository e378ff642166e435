/*
 * Chooses the blend kernels every draw calls. Install takes the level in force (the best the
 * processor has, lowered to level_cap, or Scalar while the reference is forced) and fills
 * BlendKernels from that level's vector set, using the reference kernel wherever a set or a kernel
 * is missing. Each vector kernel is reached through a Guarded wrapper, which skips empty areas and
 * sends overlapping areas to the reference. InstallFastKernels reads the environment;
 * SetSimdLevelCap and UseReferenceKernels change one setting and install again.
 */
#include "foot/image/kernel_dispatch.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "foot/image/blend_kernels.h"
#include "foot/image/blend_kernels_fast.h"

namespace foot {

namespace {

SimdLevel level_cap = SimdLevel::Avx2;
bool reference_forced = false;
SimdLevel active_level = SimdLevel::Scalar;

bool ProcessorHas(SimdLevel level) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  // Sse2 counts as present whenever its kernel set exists; only Avx2 also asks the processor.
  if (level == SimdLevel::Sse2) return Sse2KernelSet() != nullptr;
  if (level == SimdLevel::Avx2) {
    // The processor first: the set's file is built for AVX2.
    return __builtin_cpu_supports("avx2") != 0 && Avx2KernelSet() != nullptr;
  }
#endif
  // Off x86-64 with GCC or Clang, only Scalar is present.
  return level == SimdLevel::Scalar;
}

const FastKernelSet* SetOf(SimdLevel level) {
  switch (level) {
    case SimdLevel::Sse2:
      return Sse2KernelSet();
    case SimdLevel::Avx2:
      return Avx2KernelSet();
    case SimdLevel::Scalar:
      break;
  }
  return nullptr;
}

// True when the areas share bytes other than pixel for pixel: the reference then reads
// pixels it has already written, and only the reference gives its result.
bool AreasOverlap(const TBlendContext& c) {
  // Four bytes per pixel.
  const std::ptrdiff_t row_bytes = std::ptrdiff_t{c.Width} * 4;
  const auto src = reinterpret_cast<std::uintptr_t>(c.Src);
  const auto dst = reinterpret_cast<std::uintptr_t>(c.Dst);
  // The same start with the same gap puts every pixel's read and write at one address: the
  // pixel-for-pixel case, not counted as overlap.
  if (src == dst && c.SrcGap == c.DstGap) return false;
  // One byte past each area: Height - 1 full strides and then one last row without its gap. For
  // example, Width 10, Height 3 and SrcGap 8 give 2 * (40 + 8) + 40 = 136.
  const auto src_end =
      src + static_cast<std::uintptr_t>((c.Height - 1) * (row_bytes + c.SrcGap) + row_bytes);
  const auto dst_end =
      dst + static_cast<std::uintptr_t>((c.Height - 1) * (row_bytes + c.DstGap) + row_bytes);
  // Half-open byte ranges share bytes exactly when each starts before the other ends.
  return src < dst_end && dst < src_end;
}

// The kernels installed for the level in force, filled in by Install.
std::array<TBlendKernel, BlendKernelCount> fast_kernels{};

// The entry each draw calls: the installed vector kernel, or the reference where the
// areas overlap.
template <std::size_t I>
void Guarded(const TBlendContext& c, uint8_t op) {
  // Empty areas return before AreasOverlap, where Height - 1 would go below zero.
  if (c.Width < 1 || c.Height < 1) return;
  if (AreasOverlap(c)) {
    BlendKernelInfos[I].Reference(c, op);
  } else {
    fast_kernels[I](c, op);
  }
}

// One Guarded entry per kernel index, built at compile time, so each wrapper carries its index as
// a template argument.
template <std::size_t... I>
constexpr std::array<TBlendKernel, BlendKernelCount> MakeGuarded(std::index_sequence<I...>) {
  return {&Guarded<I>...};
}
constexpr std::array<TBlendKernel, BlendKernelCount> kGuarded =
    MakeGuarded(std::make_index_sequence<BlendKernelCount>());

void Install() {
  SimdLevel level = reference_forced ? SimdLevel::Scalar : SupportedSimdLevel();
  // The cap only lowers the level, never raises it past what the processor supports.
  if (level_cap < level) level = level_cap;
  const FastKernelSet* set = SetOf(level);
  for (std::size_t i = 0; i < BlendKernelCount; ++i) {
    // A missing set or a null slot installs the reference directly, without the guard.
    const TBlendKernel fast = set == nullptr ? nullptr : set->Kernels[i];
    fast_kernels[i] = fast;
    BlendKernels[i] = fast == nullptr ? BlendKernelInfos[i].Reference : kGuarded[i];
  }
  // Scalar is reported whenever no set exists for the chosen level.
  active_level = set == nullptr ? SimdLevel::Scalar : level;
}

}  // namespace

const char* SimdLevelName(SimdLevel level) {
  switch (level) {
    case SimdLevel::Sse2:
      return "sse2";
    case SimdLevel::Avx2:
      return "avx2";
    case SimdLevel::Scalar:
      break;
  }
  return "scalar";
}

bool ParseSimdLevel(std::string_view name, SimdLevel& level) {
  for (const SimdLevel l : {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2}) {
    if (name == SimdLevelName(l)) {
      level = l;
      return true;
    }
  }
  return false;
}

SimdLevel SupportedSimdLevel() {
  if (ProcessorHas(SimdLevel::Avx2)) return SimdLevel::Avx2;
  if (ProcessorHas(SimdLevel::Sse2)) return SimdLevel::Sse2;
  return SimdLevel::Scalar;
}

SimdLevel ActiveSimdLevel() {
  return active_level;
}

void SetSimdLevelCap(SimdLevel cap) {
  level_cap = cap;
  Install();
}

void UseReferenceKernels(bool on) {
  reference_forced = on;
  Install();
}

void InstallFastKernels() {
  const char* forced = std::getenv("FOOT_REFERENCE_KERNELS");
  // Only the exact value "1" forces the reference.
  reference_forced = forced != nullptr && std::strcmp(forced, "1") == 0;
  const char* cap = std::getenv("FOOT_SIMD_LEVEL");
  SimdLevel level = SimdLevel::Avx2;
  // An unset or unknown FOOT_SIMD_LEVEL leaves the cap at Avx2, the highest level handled here.
  if (cap == nullptr || !ParseSimdLevel(cap, level)) level = SimdLevel::Avx2;
  level_cap = level;
  Install();
}

}  // namespace foot
