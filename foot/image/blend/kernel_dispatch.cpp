#include "foot/image/blend/kernel_dispatch.h"

#include <array>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/platform/cpu_features_p.h"

namespace foot {

namespace {

// One row per level, lowest first: its name, whether the processor runs it, and its
// kernel set (none for the reference; null where the build has no file for the set).
// The processor is asked first, since a set's file is built for its instruction set. A
// new level is its set's file, its name in SimdLevel and one row here.
struct LevelRow {
  SimdLevel Level;
  const char* Name;
  bool (*Runs)();
  const FastKernelSet* (*Set)();
};

constexpr std::array Levels = {
    LevelRow{SimdLevel::Scalar, "scalar", [] { return true; }, nullptr},
    LevelRow{SimdLevel::Sse2, "sse2", [] { return true; }, &Sse2KernelSet},  // every x86-64
    LevelRow{SimdLevel::Avx2, "avx2", &platform::Avx2Usable, &Avx2KernelSet},
    LevelRow{SimdLevel::Avx512, "avx512", &platform::Avx512Usable, &Avx512KernelSet},
};

constexpr bool LevelsInOrder() {
  for (std::size_t i = 0; i < Levels.size(); ++i) {
    if (static_cast<std::size_t>(Levels[i].Level) != i) return false;
  }
  return true;
}
static_assert(LevelsInOrder(), "one level row per SimdLevel, in its order");

constexpr SimdLevel BestLevel = Levels.back().Level;

SimdLevel level_cap = BestLevel;
bool reference_forced = false;
SimdLevel active_level = SimdLevel::Scalar;

// The set of a level above the reference that this build has and the processor runs.
const FastKernelSet* UsableSet(const LevelRow& row) {
  if (row.Set == nullptr || !row.Runs()) return nullptr;
  return row.Set();
}

// Writes the kernels of the best usable level up to the cap over the reference table, or
// the reference kernels back while they are forced.
void Install() {
  const FastKernelSet* set = nullptr;
  active_level = SimdLevel::Scalar;
  for (const LevelRow& row : Levels) {
    if (reference_forced || level_cap < row.Level) break;
    if (const FastKernelSet* usable = UsableSet(row)) {
      set = usable;
      active_level = row.Level;
    }
  }
  for (std::size_t i = 0; i < BlendKernelCount; ++i)
    BlendKernels[i] = set == nullptr ? BlendKernelInfos[i].Reference : set->Kernels[i];
}

}  // namespace

const char* SimdLevelName(SimdLevel level) {
  for (const LevelRow& row : Levels) {
    if (row.Level == level) return row.Name;
  }
  return Levels.front().Name;
}

bool ParseSimdLevel(std::string_view name, SimdLevel& level) {
  for (const LevelRow& row : Levels) {
    if (name == row.Name) {
      level = row.Level;
      return true;
    }
  }
  return false;
}

SimdLevel SupportedSimdLevel() {
  SimdLevel best = SimdLevel::Scalar;
  for (const LevelRow& row : Levels) {
    if (UsableSet(row) != nullptr) best = row.Level;
  }
  return best;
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
  reference_forced = forced != nullptr && std::strcmp(forced, "1") == 0;
  const char* cap = std::getenv("FOOT_SIMD_LEVEL");
  SimdLevel level = BestLevel;
  if (cap == nullptr || !ParseSimdLevel(cap, level)) level = BestLevel;
  level_cap = level;
  Install();
}

}  // namespace foot
