// The alpha of an image from a channel of a decoded mask.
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
    const uint32_t luma = (m[Red] * 19595u + m[Green] * 38470u + m[Blue] * 7471u + 0x8000u) >> 16;
    bits[4 * i + 3] = static_cast<uint8_t>(luma);
  }
}

void AlphaToAlpha(uint8_t* bits, const uint8_t* mask, std::size_t count) {
  for (std::size_t i = 0; i < count; ++i)
    bits[4 * i + 3] = mask[4 * i + 3];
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
  }
  return "unknown";
}

void AlphaFromChannel(uint8_t* bits, const uint8_t* mask, int32_t count, Channel channel) {
  if (count <= 0) return;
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

void ImportAlphaFrom(TFoot& image, const TFoot& mask, Channel channel) {
  const TFootData& size = *image.Data;
  if (mask.Data->Width != size.Width || mask.Data->Height != size.Height) {
    throw Exception("The mask is " + formats::SizeText(mask.Data->Width, mask.Data->Height) +
                        ", not the size of the image (" +
                        formats::SizeText(size.Width, size.Height) + ").",
                    "ImportAlphaFrom", nullptr, false);
  }
  image.MakeUnique(false);
  AlphaFromChannel(image.Data->Bits, mask.Data->Bits, image.Data->PixelCount, channel);
}

}  // namespace foot
