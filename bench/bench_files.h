// Test pictures for the file benchmarks: large 24-bit BMP files written once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/image/foot_manager.h"
#include "foot/image/library_init.h"
#include "foot/tool/output_job.h"

namespace foot::bench {

// A bottom-up 24-bit BMP of Side x Side pixels with a varied picture, biSizeImage left 0.
inline void WriteBmp24(const std::string& name, int32_t side, uint32_t seed) {
  const std::size_t row = static_cast<std::size_t>(side) * 3;
  test::BmpRecipe layout{side, side, false, 24,
                         std::vector<uint8_t>(row * static_cast<std::size_t>(side))};
  layout.image_size_field = false;
  // The bytes come in file order: the bottom row first.
  uint32_t x = seed;
  for (std::size_t y = static_cast<std::size_t>(side); y-- > 0;) {
    for (std::size_t i = 0; i < row; ++i) {
      x = x * 1664525u + 1013904223u;
      layout.pixels[y * row + i] = static_cast<uint8_t>(x >> 24);
    }
  }
  const std::vector<uint8_t> b = test::BuildBmp(layout);
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr || std::fwrite(b.data(), 1, b.size(), f) != b.size()) {
    throw std::runtime_error("cannot write " + name);
  }
  std::fclose(f);
}

// Starts the library for the file benchmarks: the log thrown away, and every load reading
// its file, as the tool does.
inline void StartLibraryForFiles() {
  LibraryOptions options;
  options.log_path = "/dev/null";
  InitLibrary(std::move(options));
  tool::ApplyStoreSettings(*FootManager);
}

}  // namespace foot::bench
