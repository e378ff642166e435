#include "foot/image/blend/kernel_dispatch.h"

#include <array>
#include <atomic>
#include <cstddef>
#include <mutex>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/platform/cpu/cpu_features_p.h"

namespace foot {

namespace {

// One row per level, lowest first: the level and its kernel set (none for the reference;
// null where the build has no file for the set). The processor is asked first
// (platform::ProcessorSimdLevel), since a set's file is built for its instruction set. A
// new level is its set's file, its name in SimdLevel and one row here.
struct LevelRow {
  SimdLevel Level;
  const FastKernelSet* (*Set)();
};

constexpr std::array Levels = {
    LevelRow{SimdLevel::Scalar, nullptr},
    LevelRow{SimdLevel::Sse2, &Sse2KernelSet},
    LevelRow{SimdLevel::Avx2, &Avx2KernelSet},
    LevelRow{SimdLevel::Avx512, &Avx512KernelSet},
};

constexpr bool LevelsInOrder() {
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    if (static_cast<std::size_t>(Levels[i].Level) != i) return false;
  }
  return true;
}
static_assert(LevelsInOrder(), "one level row per SimdLevel, in its order");

std::atomic<SimdLevel> active_level{SimdLevel::Scalar};
// Switches from several threads write the table one after another, never interleaved.
std::mutex install_mutex;

// The set of a level above the reference that this build has and the processor runs.
const FastKernelSet* UsableSet(const LevelRow& row) {
  if (row.Set == nullptr || platform::ProcessorSimdLevel() < row.Level) return nullptr;
  return row.Set();
}

// Writes the kernels of the best usable level up to the chosen one over the reference
// table: the reference kernels while the portable code is forced.
void Install() {
  const std::lock_guard lock(install_mutex);
  const SimdLevel chosen = platform::ChosenSimdLevel();
  const FastKernelSet* set = nullptr;
  SimdLevel level = SimdLevel::Scalar;
  for (const LevelRow& row : Levels) {
    if (chosen < row.Level) break;
    if (const FastKernelSet* usable = UsableSet(row)) {
      set = usable;
      level = row.Level;
    }
  }
  for (std::size_t i = 0; i < BlendKernelCount; ++i)
    BlendKernels[i] = set == nullptr ? BlendKernelInfos[i].Reference : set->Kernels[i];
  active_level.store(level, std::memory_order_relaxed);
}

}  // namespace

SimdLevel SupportedSimdLevel() {
  SimdLevel best = SimdLevel::Scalar;
  for (const LevelRow& row : Levels) {
    if (UsableSet(row) != nullptr) best = row.Level;
  }
  return best;
}

SimdLevel ActiveSimdLevel() {
  return active_level.load(std::memory_order_relaxed);
}

void SetSimdLevelCap(SimdLevel cap) {
  platform::SetLevelCap(cap);
  Install();
}

void UseReferenceKernels(bool on) {
  platform::ForcePortableCode(on);
  Install();
}

void InstallFastKernels() {
  platform::ApplySimdEnvironment();
  Install();
}

}  // namespace foot
