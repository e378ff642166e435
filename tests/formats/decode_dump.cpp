// Decodes a picture file through libfoot formats and writes what came out to standard
// output: a line "<format> <width> <height> <EXIF orientation>", then the pixels, 4 bytes
// each in the library's order (blue, green, red, alpha), top row first. On a refusal it
// writes the message to standard error and exits 1. The agreement tests
// (*_pillow_test.py) compare this with what Pillow reads from the same file. Each warning
// of the reading goes to standard error as a line "warning: <text>". --no-auto-orient
// reads the pixels as stored, without the EXIF orientation; --keep-profile reads the
// colours as stored (ReadOptions::keep_profile).
#include <cstdio>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/support/exception.h"

int main(int argc, char** argv) {
  foot::ReadOptions options;
  int arg = 1;
  for (; arg < argc - 1; ++arg) {
    const std::string option = argv[arg];
    if (option == "--no-auto-orient") {
      options.auto_orient = false;
    } else if (option == "--keep-profile") {
      options.keep_profile = true;
    } else {
      break;
    }
  }
  if (arg != argc - 1) {
    std::fprintf(stderr, "usage: decode_dump [--no-auto-orient] [--keep-profile] FILE\n");
    return 2;
  }
  std::vector<uint8_t> pixels;
  try {
    const foot::DecodedImage decoded = foot::DecodeImage(
        argv[arg],
        [&](int32_t width, int32_t height) {
          pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4);
          return pixels.data();
        },
        options);
    for (const std::string& warning : decoded.warnings)
      std::fprintf(stderr, "warning: %s\n", warning.c_str());
    std::printf("%s %d %d %d\n", foot::FormatName(decoded.format), decoded.width, decoded.height,
                decoded.orientation);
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
