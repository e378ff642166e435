// Decodes each input as a PNG file into a block the size the decoder asks for. A refusal
// is expected; a decoded image must have asked for a block within the pixel limit that
// fits the library's records, and must fill it without touching anything else. The limit
// is small, so that the fuzzer spends its time on the format, not on large images.
#include <cstdlib>
#include <memory>
#include <vector>

#include "cli_error.h"
#include "fuzz_support.h"
#include "png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  constexpr uint64_t MaxPixels = 1u << 22;
  const std::string file = foot::fuzz::WriteInput(data, size, ".png");
  std::vector<uint8_t> block;
  try {
    foot::cli::ReadPng(
        file,
        [&](int32_t width, int32_t height) {
          if (width <= 0 || height <= 0 ||
              static_cast<uint64_t>(width) * static_cast<uint64_t>(height) > MaxPixels) {
            std::abort();
          }
          block.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
          return block.data();
        },
        MaxPixels);
  } catch (const foot::cli::CliError&) {
    // Refused with its reason.
  }
  return 0;
}
