// Decodes each input as a PNG file into a block the size the decoder asks for. A refusal
// is expected; a decoded image must have asked for a block that fits the library's
// records, and must fill it without touching anything else.
#include <cstdlib>
#include <memory>
#include <vector>

#include "cli_error.h"
#include "fuzz_support.h"
#include "png_codec.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
  const std::string file = foot::fuzz::WriteInput(data, size, ".png");
  std::vector<uint8_t> block;
  try {
    foot::cli::ReadPng(file, [&](int32_t width, int32_t height) {
      if (width <= 0 || height <= 0 || int64_t{width} * height * 4 > INT32_MAX) std::abort();
      block.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
      return block.data();
    });
  } catch (const foot::cli::CliError&) {
    // Refused with its reason.
  }
  return 0;
}
