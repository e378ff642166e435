// The alpha channel's import from a mask: the pixel routines behind TFoot::ImportAlpha.
//
// Thread safety: the routines touch only the blocks they are handed; any thread may call
// them on blocks that no other thread writes meanwhile.
#pragma once

#include <cstdint>

namespace foot {

// Where the alpha comes from.
inline constexpr int32_t asBlue = 0;
inline constexpr int32_t asGreen = 1;
inline constexpr int32_t asRed = 2;
inline constexpr int32_t asAverage = 3;

// For each of count pixels, the alpha byte (4i + 3) of bits takes byte channel (0, 1, 2)
// of mask pixel i; mask pixels are mask_stride bytes apart (3 or 4), blue first.
void ChannelToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t channel,
                    int32_t mask_stride = 3);
// The same with (blue + green + red) div 3.
void AverageToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t mask_stride = 3);

}  // namespace foot
