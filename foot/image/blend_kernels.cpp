/*
 * Describes each blend kernel once, in kRows, and derives from those rows the reference kernel
 * table, the public info table and a selection table. Each row pairs a BlendKernelId with its draw
 * mode, channel family, destination variant and reference routine, and a static_assert holds the
 * rows to id order. MakeSelectionTable turns the rows into a 16-by-5 table at compile time.
 * LookupKernel maps a draw mode, plus the channel and opaque-destination bits of the mode word, to
 * an id there. BlendKernels starts as the reference routines, and other code writes over its
 * entries by index.
 */
#include "foot/image/blend_kernels.h"

#include "foot/image/blend_kernels_p.h"

namespace foot {

namespace {

using blend::AlphaPixel;
using blend::CopyPixel;
using blend::Mode;
using blend::OpaquePixel;
using blend::OverPixel;
using blend::RunKernel;
using Id = BlendKernelId;
using Fam = KernelFamily;
using Var = KernelVariant;

// One row per kernel: the mode, family and variant that select it, and its reference.
constexpr std::array<BlendKernelInfo, BlendKernelCount> kRows = {{
    {Id::CopyAll, "CopyAll", dmCopy, Fam::All, Var::Any, &blend::CopyRows},
    {Id::CopyColor, "CopyColor", dmCopy, Fam::Color, Var::Any,
     &RunKernel<CopyPixel<Mode::Copy, Fam::Color>>},
    {Id::CopyAlpha, "CopyAlpha", dmCopy, Fam::Alpha, Var::Any,
     &RunKernel<CopyPixel<Mode::Copy, Fam::Alpha>>},
    {Id::KeyedAll, "KeyedAll", dmKeyed, Fam::All, Var::Any,
     &RunKernel<CopyPixel<Mode::Keyed, Fam::All>>},
    {Id::KeyedColor, "KeyedColor", dmKeyed, Fam::Color, Var::Any,
     &RunKernel<CopyPixel<Mode::Keyed, Fam::Color>>},
    {Id::KeyedAlpha, "KeyedAlpha", dmKeyed, Fam::Alpha, Var::Any,
     &RunKernel<CopyPixel<Mode::Keyed, Fam::Alpha>>},
    {Id::FadeAllOpaque, "FadeAllOpaque", dmFade, Fam::All, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::Fade, Fam::All>>},
    {Id::FadeColorOpaque, "FadeColorOpaque", dmFade, Fam::Color, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::Fade, Fam::Color>>},
    {Id::FadeAllOver, "FadeAllOver", dmFade, Fam::All, Var::Over,
     &RunKernel<OverPixel<Mode::Fade, Fam::All>>},
    {Id::FadeColorOver, "FadeColorOver", dmFade, Fam::Color, Var::Over,
     &RunKernel<OverPixel<Mode::Fade, Fam::Color>>},
    {Id::FadeAlpha, "FadeAlpha", dmFade, Fam::Alpha, Var::Any, &RunKernel<AlphaPixel<Mode::Fade>>},
    {Id::KeyedFadeAllOpaque, "KeyedFadeAllOpaque", dmKeyedFade, Fam::All, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::KeyedFade, Fam::All>>},
    {Id::KeyedFadeColorOpaque, "KeyedFadeColorOpaque", dmKeyedFade, Fam::Color, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::KeyedFade, Fam::Color>>},
    {Id::KeyedFadeAllOver, "KeyedFadeAllOver", dmKeyedFade, Fam::All, Var::Over,
     &RunKernel<OverPixel<Mode::KeyedFade, Fam::All>>},
    {Id::KeyedFadeColorOver, "KeyedFadeColorOver", dmKeyedFade, Fam::Color, Var::Over,
     &RunKernel<OverPixel<Mode::KeyedFade, Fam::Color>>},
    {Id::KeyedFadeAlpha, "KeyedFadeAlpha", dmKeyedFade, Fam::Alpha, Var::Any,
     &RunKernel<AlphaPixel<Mode::KeyedFade>>},
    {Id::BlendAllOpaque, "BlendAllOpaque", dmBlend, Fam::All, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::Blend, Fam::All>>},
    {Id::BlendColorOpaque, "BlendColorOpaque", dmBlend, Fam::Color, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::Blend, Fam::Color>>},
    {Id::BlendAllOver, "BlendAllOver", dmBlend, Fam::All, Var::Over,
     &RunKernel<OverPixel<Mode::Blend, Fam::All>>},
    {Id::BlendColorOver, "BlendColorOver", dmBlend, Fam::Color, Var::Over,
     &RunKernel<OverPixel<Mode::Blend, Fam::Color>>},
    {Id::BlendAlpha, "BlendAlpha", dmBlend, Fam::Alpha, Var::Any,
     &RunKernel<AlphaPixel<Mode::Blend>>},
    {Id::BlendFadeAllOpaque, "BlendFadeAllOpaque", dmBlendFade, Fam::All, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::BlendFade, Fam::All>>},
    {Id::BlendFadeColorOpaque, "BlendFadeColorOpaque", dmBlendFade, Fam::Color, Var::OpaqueDest,
     &RunKernel<OpaquePixel<Mode::BlendFade, Fam::Color>>},
    {Id::BlendFadeAllOver, "BlendFadeAllOver", dmBlendFade, Fam::All, Var::Over,
     &RunKernel<OverPixel<Mode::BlendFade, Fam::All>>},
    {Id::BlendFadeColorOver, "BlendFadeColorOver", dmBlendFade, Fam::Color, Var::Over,
     &RunKernel<OverPixel<Mode::BlendFade, Fam::Color>>},
    {Id::BlendFadeAlpha, "BlendFadeAlpha", dmBlendFade, Fam::Alpha, Var::Any,
     &RunKernel<AlphaPixel<Mode::BlendFade>>},
}};

// Tables are indexed by id, so a row out of place would pair an id with another kernel's routine.
// This check fails the build instead.
constexpr bool RowsInIdOrder() {
  for (std::size_t i = 0; i < kRows.size(); ++i) {
    if (static_cast<std::size_t>(kRows[i].Id) != i) return false;
  }
  return true;
}
static_assert(RowsInIdOrder(), "kernel rows must follow BlendKernelId");

// Selection columns: all / colour with the opaque-destination bit clear or set, alpha.
constexpr std::size_t kAllOver = 0;
constexpr std::size_t kAllOpaque = 1;
constexpr std::size_t kColorOver = 2;
constexpr std::size_t kColorOpaque = 3;
constexpr std::size_t kAlphaColumn = 4;
constexpr std::size_t kColumns = 5;
// An entry of -1 marks a mode and column with no kernel. Ids fit in int8_t because kRows has 26
// rows.
constexpr int8_t kNoKernel = -1;

using SelectionTable = std::array<std::array<int8_t, kColumns>, 16>;

// The selection table, indexed by draw mode and column, made from the kernel rows.
constexpr SelectionTable MakeSelectionTable() {
  // Every cell starts as kNoKernel, so draw modes without rows (0, 2, 5, 8 and others) stay
  // refused.
  SelectionTable table{};
  for (auto& row : table)
    row.fill(kNoKernel);
  for (const BlendKernelInfo& k : kRows) {
    auto& row = table[k.Mode];
    const auto id = static_cast<int8_t>(k.Id);
    // Alpha-family rows fill only the alpha column, whatever their variant.
    if (k.Family == Fam::Alpha) {
      row[kAlphaColumn] = id;
      continue;
    }
    const std::size_t over = k.Family == Fam::All ? kAllOver : kColorOver;
    const std::size_t opaque = k.Family == Fam::All ? kAllOpaque : kColorOpaque;
    // Var::Any fills both the over and the opaque column, while OpaqueDest and Over each fill one.
    // For example, CopyColor lands in row 1, columns 2 and 3, but FadeAllOpaque lands only in row
    // 9, column 1.
    if (k.Variant != Var::OpaqueDest) row[over] = id;
    if (k.Variant != Var::Over) row[opaque] = id;
  }
  return table;
}
// If two rows ever claim the same cell, the later row wins.
constexpr SelectionTable kSelection = MakeSelectionTable();

constexpr std::array<TBlendKernel, BlendKernelCount> ReferenceTable() {
  std::array<TBlendKernel, BlendKernelCount> table{};
  for (std::size_t i = 0; i < kRows.size(); ++i)
    table[i] = kRows[i].Reference;
  return table;
}

}  // namespace

// A read-only copy of the rows, so other code can look up each kernel's name, mode and reference
// routine by id.
const std::array<BlendKernelInfo, BlendKernelCount> BlendKernelInfos = kRows;

// This table is mutable: it starts as the reference routines, and the dispatcher overwrites
// entries with a vector set's kernels.
std::array<TBlendKernel, BlendKernelCount> BlendKernels = ReferenceTable();

bool LookupKernel(uint32_t m, uint32_t mode, BlendKernelId& id) {
  // The table has rows only for draw modes 0 to 15, so a larger m is refused.
  if (m >= kSelection.size()) return false;
  std::size_t column = kAlphaColumn;
  const bool opaque = (mode & dfOpaqueDest) != 0;
  // The channel value 0x30 falls to the default case and is refused.
  switch (mode & ChannelMask) {
    case dcAll:
      column = opaque ? kAllOpaque : kAllOver;
      break;
    case dcColor:
      column = opaque ? kColorOpaque : kColorOver;
      break;
    case dcAlpha:
      column = kAlphaColumn;
      break;
    default:
      return false;
  }
  // For example, m = 9 with dcColor and dfOpaqueDest chooses column 3 and gives FadeColorOpaque.
  // An empty cell returns false.
  const int8_t entry = kSelection[m][column];
  if (entry == kNoKernel) return false;
  // The id is written only on success, so on failure the caller's value stays as it was.
  id = static_cast<BlendKernelId>(entry);
  return true;
}

}  // namespace foot
