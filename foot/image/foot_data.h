// The shared records of the pixel store: a pixel record and a nine-part frame set.
//
// Pixels are 4 bytes, blue, green, red, alpha; rows run top to bottom, LineSize bytes
// each, unpadded. The first six fields of TFootData are also the ".f" file's header.
#pragma once

#include <cstdint>
#include <string>

namespace foot {

// Record kinds of the store.
inline constexpr int32_t KindFootData = 0;
inline constexpr int32_t KindFrameData = 1;

struct TFootData {
  int32_t Width = 0;
  int32_t Height = 0;
  int32_t PixelCount = 0;  // Width * Height
  int32_t ByteSize = 0;    // PixelCount * 4
  int32_t LineSize = 0;    // Width * 4
  uint8_t* Bits = nullptr;
  std::string Name;  // empty for an unnamed record, else the name it is shared under
  int32_t RefCount = 0;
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

struct TFootFrameData {
  int32_t Width[FramePartCount] = {};
  int32_t Height[FramePartCount] = {};
  uint8_t* Bits[FramePartCount] = {};
  std::string Name;
  int32_t RefCount = 0;
};

// True when a record can be w x h: neither size is negative, and the line size w * 4
// and the byte count w * h * 4 fit in a signed 32-bit integer.
bool DataSizeFits(int32_t w, int32_t h);

// Sets the five size fields of a record from w and h. False, changing nothing, when
// DataSizeFits(w, h) is false.
bool SetDataSize(TFootData& data, int32_t w, int32_t h);

}  // namespace foot
