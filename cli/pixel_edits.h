// Edits of a finished foot's pixels (blue-green-red-alpha, Width * 4 bytes per row, top
// row first): the options sprite makers ask for most.
#pragma once

#include <cstdint>

namespace foot {
class TFoot;
}

namespace foot::cli {

// Alpha becomes 255 - alpha in each of count pixels.
void InvertAlpha(uint8_t* bits, int32_t count);

// Gives every fully transparent pixel (alpha 0) the colour of its nearest visible
// neighbours, so that filtering the image later shows no dark fringe. Works outwards from
// the visible pixels one ring at a time: a transparent pixel next to (8-connected) pixels
// already coloured takes the rounded mean of their blue, green and red. Alpha does not
// change; visible pixels do not change; an image with no visible pixel stays as it is.
void BleedColours(uint8_t* bits, int32_t width, int32_t height);

// Multiplies blue, green and red of each of count pixels by its alpha:
// c becomes (c * alpha + 127) / 255. Alpha does not change.
void PremultiplyAlpha(uint8_t* bits, int32_t count);

// A rectangle of an image in pixels: its top-left corner and its size.
struct TrimBox {
  int32_t x = 0, y = 0, width = 0, height = 0;
};

// The smallest box holding every pixel whose alpha is not 0; the whole image when there
// is none, so that a fully transparent picture is left as it is.
TrimBox OpaqueBox(const uint8_t* bits, int32_t width, int32_t height);

// Cropping to a box (one that lies within the image) takes two steps:
//   MoveBoxToStart(image.Data->Bits, image.Data->Width, box);  // pixels only, no lock
//   { std::lock_guard lock(LibraryMutex()); ShrinkToBox(image, box); }
// on an image whose record is its own (MakePrivate).
//
// Moves the box's rows to the start of the block, box.width * 4 bytes each, top row
// first: the first box.width * box.height pixels are then the cropped picture. Touches
// nothing but the block.
void MoveBoxToStart(uint8_t* bits, int32_t width, const TrimBox& box);
// Makes the image box.width x box.height, keeping the leading bytes of its block, which
// MoveBoxToStart has filled. Resizes the record: the caller holds the store's lock.
void ShrinkToBox(TFoot& image, const TrimBox& box);

}  // namespace foot::cli
