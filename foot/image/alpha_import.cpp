/*
 * Copies one colour channel, or the truncated average of blue, green and red, from a BMP mask file
 * into the alpha byte of the object's pixels. ImportAlpha reads the BMP headers and requires the
 * mask's width to equal the image's and its height's magnitude to match. It then checks the
 * layout, seeks to the pixel data, calls MakeUnique and reads every padded row into one block.
 * Only after that does it write the alpha bytes row by row. Mask pixels take PixelBytes bytes (4,
 * or otherwise 3), while destination pixels take 4 with alpha at byte 3.
 */
#include "foot/image/alpha_import.h"

#include <new>

#include "foot/image/bmp_format.h"
#include "foot/image/foot_object.h"
#include "foot/image/image_reading.h"
#include "foot/platform/memory_block.h"
#include "foot/support/exception.h"

namespace foot {

namespace {

constexpr const char* ImportAlphaLocation = "TFoot.ImportAlpha";

template <std::size_t Stride>
void ChannelToAlphaAt(uint8_t* bits, const uint8_t* mask, std::size_t n, std::size_t channel) {
  // Example with Stride 3 and channel 1: i = 2 copies mask[7] into bits[11], the alpha byte of the
  // third pixel.
  for (std::size_t i = 0; i < n; ++i)
    bits[4 * i + 3] = mask[Stride * i + channel];
}

// alpha = (b + g + r) div 3
template <std::size_t Stride>
void AverageToAlphaAt(uint8_t* bits, const uint8_t* mask, std::size_t n) {
  for (std::size_t i = 0; i < n; ++i) {
    // The sum is at most 765, so it cannot overflow. For example, 10 + 20 + 31 = 61, and 61 / 3 =
    // 20.
    const uint32_t sum = uint32_t{mask[Stride * i]} + mask[Stride * i + 1] + mask[Stride * i + 2];
    bits[4 * i + 3] = static_cast<uint8_t>(sum / 3);
  }
}

}  // namespace

void ChannelToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t channel,
                    int32_t mask_stride) {
  // Limiting channel to 0–2 keeps each read inside a pixel's first three bytes. A count of zero or
  // less writes nothing.
  if (count <= 0 || channel < 0 || channel > 2) return;
  const auto n = static_cast<std::size_t>(count);
  const auto c = static_cast<std::size_t>(channel);
  // Any stride other than 4 is read as 3-byte pixels.
  if (mask_stride == 4) {
    ChannelToAlphaAt<4>(bits, mask, n, c);
  } else {
    ChannelToAlphaAt<3>(bits, mask, n, c);
  }
}

void AverageToAlpha(uint8_t* bits, const uint8_t* mask, int32_t count, int32_t mask_stride) {
  if (count <= 0) return;
  const auto n = static_cast<std::size_t>(count);
  if (mask_stride == 4) {
    AverageToAlphaAt<4>(bits, mask, n);
  } else {
    AverageToAlphaAt<3>(bits, mask, n);
  }
}

bool TFoot::ImportAlpha(const std::string& file_name, int32_t channel, bool skip_unique) {
  if (!FilePresent(file_name)) return false;
  // Refusals and stream errors have been logged where they were raised.
  try {
    TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
    const BmpHeaders headers = ReadBmpHeaders(stream);
    // A negative biHeight marks a top-down bitmap, so its magnitude is compared. For example, -480
    // becomes 480.
    const int64_t mask_height =
        headers.biHeight < 0 ? -int64_t{headers.biHeight} : int64_t{headers.biHeight};
    if (headers.biWidth != Data->Width || mask_height != Data->Height) return false;
    const BmpLayout layout =
        CheckBmpLayout(headers, StreamLength(stream), "mask", file_name, ImportAlphaLocation, this);
    stream.Seek(static_cast<int32_t>(layout.Offset), platform::FILE_BEGIN);
    MakeUnique(skip_unique);

    // The rows are kept with their padding, top row first; the alpha bytes change only
    // once the whole mask has been read.
    const auto stride = static_cast<std::size_t>(layout.RowBytes + layout.Pad);
    const auto height = static_cast<std::size_t>(layout.Height);
    platform::MemBlock mask;
    // With zero width or height the mask stays null, and the import returns true without touching
    // any alpha byte.
    if (layout.Width != 0 && layout.Height != 0) {
      mask = platform::NewMemBlock(stride * height);
      // The per-row callback does nothing, so rows are stored as read.
      ReadBmpRows(stream, layout, mask.get(), stride, [](uint8_t*) {});
    }
    // This channel check runs only after the read and MakeUnique, so an out-of-range channel still
    // opens and reads the file before returning false.
    if (channel < asBlue || channel > asAverage) return false;
    if (mask == nullptr) return true;
    // Destination rows advance by LineSize while mask rows advance by their padded stride, so the
    // same row index pairs a mask row with an image row.
    const auto line = static_cast<std::size_t>(Data->LineSize);
    for (std::size_t row = 0; row < height; ++row) {
      uint8_t* pixels = Data->Bits + row * line;
      const uint8_t* source = mask.get() + row * stride;
      if (channel == asAverage) {
        AverageToAlpha(pixels, source, layout.Width, layout.PixelBytes);
      } else {
        ChannelToAlpha(pixels, source, layout.Width, channel, layout.PixelBytes);
      }
    }
    return true;
  } catch (const Exception&) {
    return false;
  } catch (const std::bad_alloc&) {
    // Only Exception and bad_alloc become false; any other exception passes to the caller.
    return false;
  }
}

}  // namespace foot
