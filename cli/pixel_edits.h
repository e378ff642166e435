// Edits of a finished foot's pixels (blue-green-red-alpha, Width * 4 bytes per row, top
// row first): the two options sprite makers ask for most.
#pragma once

#include <cstdint>

namespace foot::cli {

// Alpha becomes 255 - alpha in each of count pixels.
void InvertAlpha(uint8_t* bits, int32_t count);

// Gives every fully transparent pixel (alpha 0) the colour of its nearest visible
// neighbours, so that filtering the image later shows no dark fringe. Works outwards from
// the visible pixels one ring at a time: a transparent pixel next to (8-connected) pixels
// already coloured takes the rounded mean of their blue, green and red. Alpha does not
// change; visible pixels do not change; an image with no visible pixel stays as it is.
void BleedColours(uint8_t* bits, int32_t width, int32_t height);

}  // namespace foot::cli
