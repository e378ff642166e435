// The one list of the blend kernels: for each, what selects it (draw mode, channels,
// opaque-destination bit) and so which pixel rule it applies. The reference table and
// every instruction set's table are built from it by MakeKernelTable, so each table holds
// the same kernels in BlendKernelId order; the list is checked at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <utility>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/draw_mode.h"

namespace foot::blend {

// The draw modes as the pixel rules know them: 1, 3, 9, 11, 7, 15.
enum class Mode : uint8_t { Copy, Keyed, Fade, KeyedFade, Blend, BlendFade };

// What a kernel does: move whole rows as bytes (CopyAll), copy the family's bytes (copy
// and keyed copy), blend onto an opaque destination, blend source over destination, or
// blend the alpha byte only.
enum class Rule : uint8_t { MoveBytes, Copy, Opaque, Over, Alpha };

struct KernelRow {
  BlendKernelId Id;
  const char* Name;
  uint32_t DrawMode;  // 1, 3, 7, 9, 11 or 15
  KernelFamily Family;
  KernelVariant Variant;
};

constexpr std::array<KernelRow, BlendKernelCount> MakeKernelList() {
  using Id = BlendKernelId;
  using F = KernelFamily;
  using V = KernelVariant;
  return {{
      {Id::CopyAll, "CopyAll", dmCopy, F::All, V::Any},
      {Id::CopyColor, "CopyColor", dmCopy, F::Color, V::Any},
      {Id::CopyAlpha, "CopyAlpha", dmCopy, F::Alpha, V::Any},
      {Id::KeyedAll, "KeyedAll", dmKeyed, F::All, V::Any},
      {Id::KeyedColor, "KeyedColor", dmKeyed, F::Color, V::Any},
      {Id::KeyedAlpha, "KeyedAlpha", dmKeyed, F::Alpha, V::Any},
      {Id::FadeAllOpaque, "FadeAllOpaque", dmFade, F::All, V::OpaqueDest},
      {Id::FadeColorOpaque, "FadeColorOpaque", dmFade, F::Color, V::OpaqueDest},
      {Id::FadeAllOver, "FadeAllOver", dmFade, F::All, V::Over},
      {Id::FadeColorOver, "FadeColorOver", dmFade, F::Color, V::Over},
      {Id::FadeAlpha, "FadeAlpha", dmFade, F::Alpha, V::Any},
      {Id::KeyedFadeAllOpaque, "KeyedFadeAllOpaque", dmKeyedFade, F::All, V::OpaqueDest},
      {Id::KeyedFadeColorOpaque, "KeyedFadeColorOpaque", dmKeyedFade, F::Color, V::OpaqueDest},
      {Id::KeyedFadeAllOver, "KeyedFadeAllOver", dmKeyedFade, F::All, V::Over},
      {Id::KeyedFadeColorOver, "KeyedFadeColorOver", dmKeyedFade, F::Color, V::Over},
      {Id::KeyedFadeAlpha, "KeyedFadeAlpha", dmKeyedFade, F::Alpha, V::Any},
      {Id::BlendAllOpaque, "BlendAllOpaque", dmBlend, F::All, V::OpaqueDest},
      {Id::BlendColorOpaque, "BlendColorOpaque", dmBlend, F::Color, V::OpaqueDest},
      {Id::BlendAllOver, "BlendAllOver", dmBlend, F::All, V::Over},
      {Id::BlendColorOver, "BlendColorOver", dmBlend, F::Color, V::Over},
      {Id::BlendAlpha, "BlendAlpha", dmBlend, F::Alpha, V::Any},
      {Id::BlendFadeAllOpaque, "BlendFadeAllOpaque", dmBlendFade, F::All, V::OpaqueDest},
      {Id::BlendFadeColorOpaque, "BlendFadeColorOpaque", dmBlendFade, F::Color, V::OpaqueDest},
      {Id::BlendFadeAllOver, "BlendFadeAllOver", dmBlendFade, F::All, V::Over},
      {Id::BlendFadeColorOver, "BlendFadeColorOver", dmBlendFade, F::Color, V::Over},
      {Id::BlendFadeAlpha, "BlendFadeAlpha", dmBlendFade, F::Alpha, V::Any},
  }};
}

inline constexpr std::array<KernelRow, BlendKernelCount> KernelList = MakeKernelList();

constexpr bool IsCopyMode(uint32_t draw_mode) {
  return draw_mode == dmCopy || draw_mode == dmKeyed;
}

constexpr bool IsKernelMode(uint32_t draw_mode) {
  return IsCopyMode(draw_mode) || draw_mode == dmFade || draw_mode == dmKeyedFade ||
         draw_mode == dmBlend || draw_mode == dmBlendFade;
}

constexpr Mode ModeOf(uint32_t draw_mode) {
  switch (draw_mode) {
    case dmKeyed:
      return Mode::Keyed;
    case dmFade:
      return Mode::Fade;
    case dmKeyedFade:
      return Mode::KeyedFade;
    case dmBlend:
      return Mode::Blend;
    case dmBlendFade:
      return Mode::BlendFade;
    default:
      return Mode::Copy;
  }
}

constexpr Rule RuleOf(const KernelRow& k) {
  if (k.DrawMode == dmCopy && k.Family == KernelFamily::All) return Rule::MoveBytes;
  if (IsCopyMode(k.DrawMode)) return Rule::Copy;
  if (k.Family == KernelFamily::Alpha) return Rule::Alpha;
  return k.Variant == KernelVariant::OpaqueDest ? Rule::Opaque : Rule::Over;
}

// Rows in BlendKernelId order, each named, of a kernel's draw mode, and with the variant
// its rule takes: copies and the alpha family ignore the opaque bit, the others need it.
constexpr bool KernelListIsWellFormed() {
  for (std::size_t i = 0; i < KernelList.size(); ++i) {
    const KernelRow& k = KernelList[i];
    if (static_cast<std::size_t>(k.Id) != i || k.Name == nullptr) return false;
    if (!IsKernelMode(k.DrawMode)) return false;
    const bool any = k.Variant == KernelVariant::Any;
    if (any != (IsCopyMode(k.DrawMode) || k.Family == KernelFamily::Alpha)) return false;
  }
  return true;
}
static_assert(KernelListIsWellFormed(), "the kernel list must follow BlendKernelId and its rules");

// The list index of the kernel of rule R, mode M and family F (each has one row).
constexpr std::size_t IndexOf(Rule r, Mode m, KernelFamily f) {
  for (std::size_t i = 0; i < KernelList.size(); ++i) {
    const KernelRow& k = KernelList[i];
    if (RuleOf(k) == r && ModeOf(k.DrawMode) == m && k.Family == f) return i;
  }
  return KernelList.size();
}

// The table of what Maker gives for the rows, in list order: kernels, or counting kernels.
// Maker has template <Rule, Mode, KernelFamily> static constexpr T Kernel().
template <class Maker, std::size_t... I>
constexpr auto MakeKernelTable(std::index_sequence<I...>) {
  using T = decltype(Maker::template Kernel<RuleOf(KernelList[0]), ModeOf(KernelList[0].DrawMode),
                                            KernelList[0].Family>());
  return std::array<T, BlendKernelCount>{
      {Maker::template Kernel<RuleOf(KernelList[I]), ModeOf(KernelList[I].DrawMode),
                              KernelList[I].Family>()...}};
}

template <class Maker>
constexpr auto MakeKernelTable() {
  // Every entry is the address of the kernel Maker gives for its row's rule, and every
  // rule has one. Whether an address is null cannot be asked at compile time in every
  // build (GCC refuses it under the sanitizers); the kernel suites call every entry of
  // every level.
  return MakeKernelTable<Maker>(std::make_index_sequence<BlendKernelCount>());
}

}  // namespace foot::blend
