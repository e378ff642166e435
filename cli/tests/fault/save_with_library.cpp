// Saves a small picture with the library's own TFoot::SaveToFile, for the fault tests.
// Usage: save_with_library OUT.f|OUT.bmp [LOG]
// With LOG, the library's log goes there; else it keeps none. Exits 0 once saved, 1 with
// the library's error (its message, then the system's reason) on standard error.
#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>

#include "foot/foot.h"

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: save_with_library OUT.f|OUT.bmp [LOG]\n");
    return 2;
  }
  foot::LibraryOptions options;
  options.open_log = argc == 3;
  if (argc == 3) options.log_path = argv[2];
  options.log_fallback = foot::platform::LogFile::Fallback::Discard;
  foot::InitLibrary(std::move(options));
  int status = 0;
  try {
    auto image = std::make_unique<foot::TFoot>();
    image->SetSize(37, 23, false);
    for (int32_t y = 0; y < 23; ++y) {
      for (int32_t x = 0; x < 37; ++x) {
        uint8_t* pixel = image->PixelPtr(x, y);
        for (int32_t c = 0; c < 4; ++c)
          pixel[c] = static_cast<uint8_t>(x * 7 + y * 13 + c * 61);
      }
    }
    if (!image->SaveToFile(argv[1])) {
      std::fprintf(stderr, "save_with_library: %s is neither .f nor .bmp\n", argv[1]);
      status = 2;
    }
  } catch (const foot::Exception& e) {
    std::fprintf(stderr, "save_with_library: %s %s\n", e.Message.c_str(), e.Reason.c_str());
    status = 1;
  }
  foot::DoneLibrary();
  return status;
}
