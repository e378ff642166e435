// Test pictures for the file benchmarks: large 24-bit BMP files written once.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include "foot/image/foot_manager.h"
#include "foot/image/library_init.h"
#include "foot/tool/output_job.h"

namespace foot::bench {

inline void WriteLE(std::vector<uint8_t>& b, std::size_t at, uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i)
    b[at + static_cast<std::size_t>(i)] = static_cast<uint8_t>(v >> (8 * i));
}

// A bottom-up 24-bit BMP of Side x Side pixels with a varied picture.
inline void WriteBmp24(const std::string& name, int32_t side, uint32_t seed) {
  const std::size_t row = static_cast<std::size_t>(side) * 3;
  std::vector<uint8_t> b(54 + row * static_cast<std::size_t>(side));
  b[0] = 'B';
  b[1] = 'M';
  WriteLE(b, 2, static_cast<uint32_t>(b.size()), 4);
  WriteLE(b, 10, 54, 4);
  WriteLE(b, 14, 40, 4);
  WriteLE(b, 18, static_cast<uint32_t>(side), 4);
  WriteLE(b, 22, static_cast<uint32_t>(side), 4);
  WriteLE(b, 26, 1, 2);
  WriteLE(b, 28, 24, 2);
  uint32_t x = seed;
  for (std::size_t i = 54; i < b.size(); ++i) {
    x = x * 1664525u + 1013904223u;
    b[i] = static_cast<uint8_t>(x >> 24);
  }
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
