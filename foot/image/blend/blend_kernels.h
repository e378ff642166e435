// The 26 blend kernels: their table, the scalar reference implementations, and the
// selection of a kernel by draw mode, channels and the opaque-destination flag.
//
// BlendKernels starts out holding the reference kernels; at library start the dispatch
// (kernel_dispatch.h) overwrites it with the kernels of the best instruction set, each
// checked against the Reference of its row. Those kernels assume that the source and
// destination areas share no bytes: a draw whose images' pixel blocks overlap takes the
// Reference of the row instead. Kernels of the modes weighted by the opacity byte (9, 11,
// 15) take opacity 1 to 254: the draws refuse 0 and run those modes as 1, 3, 7 at 255.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "foot/image/blend/draw_mode.h"

namespace foot {

// One per kernel, in the order of the kernel table.
enum class BlendKernelId : uint8_t {
  CopyAll,
  CopyColor,
  CopyAlpha,
  KeyedAll,
  KeyedColor,
  KeyedAlpha,
  FadeAllOpaque,
  FadeColorOpaque,
  FadeAllOver,
  FadeColorOver,
  FadeAlpha,
  KeyedFadeAllOpaque,
  KeyedFadeColorOpaque,
  KeyedFadeAllOver,
  KeyedFadeColorOver,
  KeyedFadeAlpha,
  BlendAllOpaque,
  BlendColorOpaque,
  BlendAllOver,
  BlendColorOver,
  BlendAlpha,
  BlendFadeAllOpaque,
  BlendFadeColorOpaque,
  BlendFadeAllOver,
  BlendFadeColorOver,
  BlendFadeAlpha,
};
inline constexpr std::size_t BlendKernelCount = 26;

// Which bytes a kernel may write: all four, blue-green-red, or alpha.
enum class KernelFamily : uint8_t { All, Color, Alpha };
// The opaque-destination bit under which the kernel is selected.
enum class KernelVariant : uint8_t { Any, OpaqueDest, Over };

struct BlendKernelInfo {
  BlendKernelId Id;
  const char* Name;
  uint32_t Mode;  // draw mode 1, 3, 7, 9, 11 or 15
  KernelFamily Family;
  KernelVariant Variant;
  TBlendKernel Reference;  // the scalar reference implementation
};

// One row per kernel, indexed by BlendKernelId.
extern const std::array<BlendKernelInfo, BlendKernelCount> BlendKernelInfos;

// The kernels the draws use, indexed by BlendKernelId: the reference kernels, or the
// kernels of the instruction set the dispatch installed.
extern std::array<TBlendKernel, BlendKernelCount> BlendKernels;

inline const BlendKernelInfo& KernelInfo(BlendKernelId id) {
  return BlendKernelInfos[static_cast<std::size_t>(id)];
}

// The kernel for draw mode m under the channels and opaque-destination bit of the
// resolved word mode; false when that combination has no kernel (channels $30 never do).
bool LookupKernel(uint32_t m, uint32_t mode, BlendKernelId& id);

}  // namespace foot
