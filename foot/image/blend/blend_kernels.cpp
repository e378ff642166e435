#include "foot/image/blend/blend_kernels.h"

#include <cstring>

#include "foot/image/blend/blend_kernel_list_p.h"
#include "foot/image/blend/blend_kernels_p.h"

namespace foot {

namespace blend {

void CopyArea(const TBlendContext& c, uint8_t op) {
  if (c.Width < 1 || c.Height < 1) return;
  if (c.SrcGap == 0 && c.DstGap == 0) {
    std::memmove(c.Dst, c.Src,
                 static_cast<std::size_t>(c.Width) * 4 * static_cast<std::size_t>(c.Height));
    return;
  }
  CopyRows(c, op);
}

}  // namespace blend

namespace {

using blend::KernelList;
using blend::Mode;
using blend::Rule;

// The reference kernel of each rule.
struct ReferenceKernels {
  template <Rule R, Mode M, KernelFamily F>
  static constexpr TBlendKernel Kernel() {
    if constexpr (R == Rule::MoveBytes) {
      return &blend::CopyRows;
    } else if constexpr (R == Rule::Copy) {
      return &blend::RunKernel<blend::CopyPixel<M, F>>;
    } else if constexpr (R == Rule::Opaque) {
      return &blend::RunKernel<blend::OpaquePixel<M, F>>;
    } else if constexpr (R == Rule::Over) {
      return &blend::RunKernel<blend::OverPixel<M, F>>;
    } else {
      return &blend::RunKernel<blend::AlphaPixel<M>>;
    }
  }
};

constexpr std::array<TBlendKernel, BlendKernelCount> Reference =
    blend::MakeKernelTable<ReferenceKernels>();

constexpr std::array<BlendKernelInfo, BlendKernelCount> MakeInfos() {
  std::array<BlendKernelInfo, BlendKernelCount> infos{};
  for (std::size_t i = 0; i < infos.size(); ++i) {
    const blend::KernelRow& k = KernelList[i];
    infos[i] = {k.Id, k.Name, k.DrawMode, k.Family, k.Variant, Reference[i]};
  }
  return infos;
}

// The selection table: by draw mode (bits 0-3 of the resolved word), then by its channels
// and opaque-destination bit (bits 4-6). Each kernel fills the cells of its family's
// channels under the opaque bits of its variant. No family has channels $30, so their
// cells stay empty: that is where a draw with channels $30 is refused.
constexpr std::size_t Cells = (ChannelMask | dfOpaqueDest) / 16 + 1;
constexpr int8_t NoKernel = -1;
using SelectionTable = std::array<std::array<int8_t, Cells>, DrawModeMask + 1>;

constexpr std::size_t CellOf(uint32_t mode) {
  return (mode & (ChannelMask | dfOpaqueDest)) / 16;
}

constexpr uint32_t ChannelsOf(KernelFamily family) {
  switch (family) {
    case KernelFamily::Color:
      return dcColor;
    case KernelFamily::Alpha:
      return dcAlpha;
    case KernelFamily::All:
      break;
  }
  return dcAll;
}

// Calls claim(draw mode, cell, row) for every cell a row selects.
template <class Claim>
constexpr void ForEachCell(Claim claim) {
  for (const blend::KernelRow& k : KernelList) {
    const uint32_t channels = ChannelsOf(k.Family);
    if (k.Variant != KernelVariant::OpaqueDest) claim(k.DrawMode, CellOf(channels), k);
    if (k.Variant != KernelVariant::Over) claim(k.DrawMode, CellOf(channels | dfOpaqueDest), k);
  }
}

constexpr SelectionTable MakeSelectionTable() {
  SelectionTable table{};
  for (auto& row : table)
    row.fill(NoKernel);
  ForEachCell([&](uint32_t m, std::size_t cell, const blend::KernelRow& k) {
    table[m][cell] = static_cast<int8_t>(k.Id);
  });
  return table;
}

// Every draw mode of a kernel has one kernel for each of the three channel fields under
// both opaque bits, and no cell is claimed twice.
constexpr bool SelectionIsComplete() {
  std::array<std::array<int, Cells>, DrawModeMask + 1> claims{};
  ForEachCell([&](uint32_t m, std::size_t cell, const blend::KernelRow&) { ++claims[m][cell]; });
  for (uint32_t m = 0; m <= DrawModeMask; ++m) {
    for (std::size_t cell = 0; cell < Cells; ++cell) {
      const bool refused = ((cell * 16) & ChannelMask) == ChannelMask;
      const int want = blend::IsKernelMode(m) && !refused ? 1 : 0;
      if (claims[m][cell] != want) return false;
    }
  }
  return true;
}
static_assert(SelectionIsComplete(), "each mode, channel field and opaque bit needs one kernel");

constexpr SelectionTable Selection = MakeSelectionTable();

}  // namespace

const std::array<BlendKernelInfo, BlendKernelCount> BlendKernelInfos = MakeInfos();

std::array<TBlendKernel, BlendKernelCount> BlendKernels = Reference;

bool LookupKernel(uint32_t m, uint32_t mode, BlendKernelId& id) {
  if (m >= Selection.size()) return false;
  const int8_t entry = Selection[m][CellOf(mode)];
  if (entry == NoKernel) return false;
  id = static_cast<BlendKernelId>(entry);
  return true;
}

}  // namespace foot
