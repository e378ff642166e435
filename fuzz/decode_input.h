// What the picture-format targets share: the input decoded by content into a block of the
// size the decoder asks for. A refusal is expected; a decoded picture must have asked for
// a block within the pixel limit that fits the library's records, and must fill it
// without touching anything else. The limit is small, so that the fuzzer spends its time
// on the format, not on large images.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <vector>

#include "foot/formats.h"
#include "foot/support/exception.h"
#include "fuzz_support.h"

namespace foot::fuzz {

inline int DecodeInput(const uint8_t* data, std::size_t size) {
  constexpr uint64_t MaxPixels = 1u << 22;
  const std::string file = WriteInput(data, size, ".picture");
  std::vector<uint8_t> block;
  ReadOptions options;
  options.max_pixels = MaxPixels;
  try {
    const DecodedImage decoded = DecodeImage(
        file,
        [&](int32_t width, int32_t height) {
          if (width < 0 || height < 0 ||
              static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MaxPixels) {
            std::abort();
          }
          // Filled with a byte no decoder writes everywhere, so that a row left out shows.
          block.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4,
                       0xA5);
          return block.data();
        },
        options);
    if (static_cast<std::size_t>(decoded.width) * static_cast<std::size_t>(decoded.height) * 4 !=
        block.size()) {
      std::abort();
    }
    // Every byte is read, so that the sanitizers see a block the decoder left short.
    unsigned sum = 0;
    for (const uint8_t byte : block)
      sum += byte;
    volatile unsigned sink = sum;
    (void)sink;
  } catch (const Exception&) {
    // Refused with its reason.
  }
  return 0;
}

}  // namespace foot::fuzz
