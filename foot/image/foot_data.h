// The shared records of the pixel store: a pixel record and a nine-part frame set.
//
// Pixels are 4 bytes, blue, green, red, alpha; rows run top to bottom, LineSize bytes
// each, unpadded. The first six fields of TFootData are also the ".f" file's header.
//
// Thread safety: the records are plain data, shared by images through the pixel store
// (see foot_manager.h); the two routines touch nothing shared.
#pragma once

#include <cstdint>
#include <string>

namespace foot {

// Record kinds of the store.
inline constexpr int32_t KindFootData = 0;
inline constexpr int32_t KindFrameData = 1;

// A pixel record: the size fields, the pixel block, and the name and count of its users.
struct TFootData {
  int32_t Width = 0;        // in pixels
  int32_t Height = 0;       // in rows
  int32_t PixelCount = 0;   // Width * Height
  int32_t ByteSize = 0;     // PixelCount * 4
  int32_t LineSize = 0;     // Width * 4
  uint8_t* Bits = nullptr;  // the pixel block, owned by the record; null when empty
  std::string Name;         // empty for an unnamed record, else the name it is shared under
  int32_t RefCount = 0;     // the images and callers that use the record
};

// Part indices of a frame set.
inline constexpr int FrameTopLeft = 0;
inline constexpr int FrameTopRight = 1;
inline constexpr int FrameBottomLeft = 2;
inline constexpr int FrameBottomRight = 3;
inline constexpr int FrameLeft = 4;
inline constexpr int FrameRight = 5;
inline constexpr int FrameTop = 6;
inline constexpr int FrameBottom = 7;
inline constexpr int FrameCentre = 8;
inline constexpr int FramePartCount = 9;

// A frame set: nine parts, by part index, each a block of Width x Height pixels.
struct TFootFrameData {
  int32_t Width[FramePartCount] = {};   // each part's width
  int32_t Height[FramePartCount] = {};  // each part's height
  uint8_t* Bits[FramePartCount] = {};   // each part's pixels, owned by the set; null for size 0
  std::string Name;                     // the name it is shared under
  int32_t RefCount = 0;                 // the frame images and callers that use the set
};

// True when a record can be w x h: neither size is negative, and the line size w * 4
// and the byte count w * h * 4 fit in a signed 32-bit integer.
bool DataSizeFits(int32_t w, int32_t h);

// Sets the five size fields of a record from w and h. False, changing nothing, when
// DataSizeFits(w, h) is false.
bool SetDataSize(TFootData& data, int32_t w, int32_t h);

}  // namespace foot
