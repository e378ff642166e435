// The alpha of an image from a channel of a decoded mask.
#include <algorithm>
#include <array>

#include "foot/formats.h"
#include "foot/formats/format_errors_p.h"
#include "foot/image/codec/alpha_import.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

// Luma as most image programs make a grey picture of a colour one: ITU-R 601-2 weights
// in 16-bit fixed point, rounded.
template <std::size_t Red, std::size_t Green, std::size_t Blue>
void LumaToAlpha(uint8_t* bits, const uint8_t* mask, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i) {
    const uint8_t* m = mask + 4 * i;
    // The three weights sum to 65536, so white (255, 255, 255) gives (255 * 65536 + 0x8000) >> 16
    // = 255, and adding 0x8000 before the shift rounds to nearest; template indices 2, 1, 0 read
    // red from byte 2 and blue from byte 0.
    const uint32_t luma = (m[Red] * 19595u + m[Green] * 38470u + m[Blue] * 7471u + 0x8000u) >> 16;
    bits[4 * i + 3] = static_cast<uint8_t>(luma);
  }
}

void AlphaToAlpha(uint8_t* bits, const uint8_t* mask, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    bits[4 * i + 3] = mask[4 * i + 3];
}

// True when every one of Count pixels has the first one's alpha.
bool AlphaIsConstant(const uint8_t* mask, int32_t count) {
  // Starts at 1 and compares each pixel with the first, so a count of 0 or 1 yields true.
  for (int32_t i = 1; i < count; ++i) {
    if (mask[4 * static_cast<std::size_t>(i) + 3] != mask[3]) return false;
  }
  return true;
}

// Only byte 3 of each 4-byte pixel in Bits is written here; the colour bytes are left as they
// were.
void ReplaceAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, Channel channel) {
  switch (channel) {
    case Channel::Red:
      ChannelToAlpha(bits, mask, count, asRed, 4);
      break;
    case Channel::Green:
      ChannelToAlpha(bits, mask, count, asGreen, 4);
      break;
    case Channel::Blue:
      ChannelToAlpha(bits, mask, count, asBlue, 4);
      break;
    case Channel::Average:
    // Auto should already have been resolved by ChosenChannel; if it reaches here it falls back to
    // the average.
    case Channel::Auto:  // chosen before
      AverageToAlpha(bits, mask, count, 4);
      break;
    case Channel::Alpha:
      AlphaToAlpha(bits, mask, static_cast<std::size_t>(count));
      break;
    case Channel::Luma:
      LumaToAlpha<2, 1, 0>(bits, mask, static_cast<std::size_t>(count));
      break;
  }
}

// The mask's values times the alpha Bits held, a stretch at a time: the image's alphas
// are kept aside, replaced by the mask's and then multiplied back.
void MultiplyAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, Channel channel) {
  constexpr int32_t Stretch = 4096;
  // A fixed stack buffer of one stretch's alphas keeps memory bounded whatever the count; each
  // stretch is saved, replaced, then multiplied before the next begins.
  std::array<uint8_t, Stretch> kept;
  for (int32_t start = 0; start < count; start += Stretch) {
    const int32_t n = std::min(Stretch, count - start);
    uint8_t* at = bits + 4 * static_cast<std::size_t>(start);
    for (int32_t i = 0; i < n; ++i)
      kept[static_cast<std::size_t>(i)] = at[4 * static_cast<std::size_t>(i) + 3];
    ReplaceAlpha(at, mask + 4 * static_cast<std::size_t>(start), n, channel);
    for (int32_t i = 0; i < n; ++i) {
      uint8_t& alpha = at[4 * static_cast<std::size_t>(i) + 3];
      // Rounded product over 255: a kept alpha of 128 times a mask alpha of 128 gives (16384 +
      // 127) / 255 = 64, and a mask alpha of 255 leaves the kept alpha unchanged.
      alpha =
          static_cast<uint8_t>((kept[static_cast<std::size_t>(i)] * unsigned{alpha} + 127) / 255);
    }
  }
}

}  // namespace

const char* ChannelName(Channel channel) {
  switch (channel) {
    case Channel::Red:
      return "red";
    case Channel::Green:
      return "green";
    case Channel::Blue:
      return "blue";
    case Channel::Average:
      return "average";
    case Channel::Alpha:
      return "alpha";
    case Channel::Luma:
      return "luma";
    case Channel::Auto:
      return "auto";
  }
  // Reached only for a value outside the enumerators listed above.
  return "unknown";
}

Channel ChosenChannel(const uint8_t* mask, int32_t count, Channel channel) {
  if (channel != Channel::Auto) return channel;
  // The mask's alpha is used only when it varies across pixels; a uniform mask, such as a fully
  // opaque one, uses the average of its colours instead.
  return count > 1 && !AlphaIsConstant(mask, count) ? Channel::Alpha : Channel::Average;
}

const char* FaceAlphaName(FaceAlpha face_alpha) {
  return face_alpha == FaceAlpha::Multiply ? "multiply" : "replace";
}

void AlphaFromChannel(uint8_t* bits, const uint8_t* mask, int32_t count, Channel channel,
                      FaceAlpha face_alpha) {
  // Returning here keeps ChosenChannel from reading mask[3] of an empty mask.
  if (count <= 0) return;
  channel = ChosenChannel(mask, count, channel);
  if (face_alpha == FaceAlpha::Multiply) {
    MultiplyAlpha(bits, mask, count, channel);
  } else {
    ReplaceAlpha(bits, mask, count, channel);
  }
}

void ImportAlphaFrom(TFoot& image, const TFoot& mask, Channel channel, FaceAlpha face_alpha) {
  const TFootData& size = *image.Data;
  // The size check comes before MakeUnique and any write, so a refused mask leaves the image
  // untouched.
  if (mask.Data->Width != size.Width || mask.Data->Height != size.Height) {
    throw Exception("The mask is " + formats::SizeText(mask.Data->Width, mask.Data->Height) +
                        ", not the size of the image (" +
                        formats::SizeText(size.Width, size.Height) + ").",
                    "ImportAlphaFrom", nullptr, false);
  }
  image.MakeUnique(false);
  AlphaFromChannel(image.Data->Bits, mask.Data->Bits, image.Data->PixelCount, channel, face_alpha);
}

}  // namespace foot
