// The draw mode word, the opacity byte's effect on it, and the record and routine type
// of the blend kernels.
//
// Mode word: bits 0-3 draw mode, bits 4-5 channels, bit 6 opaque destination, bit 7
// tiling; bits 8-31 are not used and are cleared in the resolved word.
//
// Thread safety: constants, a plain record and pure routines; any thread may use them.
#pragma once

#include <cstdint>

namespace foot {

// Draw modes (bits 0-3). Bit 3 weights modes 1, 3 and 7 by the opacity byte.
inline constexpr uint32_t dmDefault = 0;     // the source image's DefaultDrawMode
inline constexpr uint32_t dmCopy = 1;        // copy
inline constexpr uint32_t dmKeyed = 3;       // copy where the source alpha is not 0
inline constexpr uint32_t dmBlend = 7;       // blend by the source alpha
inline constexpr uint32_t dmOpacity = 8;     // the opacity bit
inline constexpr uint32_t dmFade = 9;        // blend by the opacity byte
inline constexpr uint32_t dmKeyedFade = 11;  // fade where the source alpha is not 0
inline constexpr uint32_t dmBlendFade = 15;  // blend by source alpha times opacity

// Channels (bits 4-5); $30 is refused.
inline constexpr uint32_t dcAll = 0x00;    // blue, green, red and alpha
inline constexpr uint32_t dcAlpha = 0x10;  // the alpha byte only
inline constexpr uint32_t dcColor = 0x20;  // blue, green and red; alpha never written

// Flags.
inline constexpr uint32_t dfOpaqueDest = 0x40;  // treat the destination as opaque
inline constexpr uint32_t dfTile = 0x80;        // repeat the source over a larger area

// Field masks of the word.
inline constexpr uint32_t DrawModeMask = 0x0F;
inline constexpr uint32_t ChannelMask = 0x30;
inline constexpr uint32_t FlagMask = 0xC0;

// The area a kernel walks: Height rows of Width pixels, each row followed by a gap of
// SrcGap / DstGap bytes (LineSize - 4 * Width) to the next one.
struct TBlendContext {
  int32_t SrcGap = 0;            // bytes from the end of a source row to the next row's start
  int32_t DstGap = 0;            // bytes from the end of a destination row to the next row's start
  int32_t Width = 0;             // pixels a row
  int32_t Height = 0;            // rows
  const uint8_t* Src = nullptr;  // first source pixel of the area
  uint8_t* Dst = nullptr;        // first destination pixel of the area
};

// A blend kernel: changes the destination area in place from the source area. The
// context is only read. A Width or Height below 1 does nothing.
using TBlendKernel = void (*)(const TBlendContext& context, uint8_t opacity);

// The simplify step before the kernel lookup: at full opacity the weighted modes 9, 11
// and 15 become 1, 3 and 7 (and 8, 13 become the refused 0, 5).
constexpr uint32_t SimplifyDrawMode(uint32_t m, uint8_t opacity) {
  return opacity == 255 ? (m & ~dmOpacity) : m;
}

// The resolved word: channels and flags of mode with the draw mode m.
constexpr uint32_t ResolvedDrawMode(uint32_t mode, uint32_t m) {
  return (mode & ChannelMask) | m | (mode & FlagMask);
}

}  // namespace foot
