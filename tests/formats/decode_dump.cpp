// Decodes a picture file through libfoot formats and writes what came out to standard
// output: a line "<format> <width> <height>", then the pixels, 4 bytes each in the
// library's order (blue, green, red, alpha), top row first. On a refusal it writes the
// message to standard error and exits 1. The agreement tests (*_pillow_test.py) compare
// this with what Pillow reads from the same file. Each warning of the reading goes to
// standard error as a line "warning: <text>"; --keep-profile reads the colours as stored
// (ReadOptions::keep_profile).
#include <cstdio>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/support/exception.h"

int main(int argc, char** argv) {
  foot::ReadOptions options;
  if (argc == 3 && std::string(argv[1]) == "--keep-profile") {
    options.keep_profile = true;
    --argc;
    ++argv;
  }
  if (argc != 2) {
    std::fprintf(stderr, "usage: decode_dump [--keep-profile] FILE\n");
    return 2;
  }
  std::vector<uint8_t> pixels;
  try {
    const foot::DecodedImage decoded = foot::DecodeImage(
        argv[1],
        [&](int32_t width, int32_t height) {
          pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
          return pixels.data();
        },
        options);
    for (const std::string& warning : decoded.warnings)
      std::fprintf(stderr, "warning: %s\n", warning.c_str());
    std::printf("%s %d %d\n", foot::FormatName(decoded.format), decoded.width, decoded.height);
    std::fflush(stdout);
    if (!pixels.empty() && std::fwrite(pixels.data(), 1, pixels.size(), stdout) != pixels.size()) {
      return 3;
    }
  } catch (const foot::Exception& e) {
    std::fprintf(stderr, "%s\n", e.Message.c_str());
    return 1;
  }
  return 0;
}
