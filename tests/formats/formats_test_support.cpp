#include "formats_test_support.h"

#include <cstdio>

#include "foot/support/exception.h"
#include "test_support.h"

namespace foot::test {

ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        uint64_t max_pixels) {
  ReadOptions options;
  options.max_pixels = max_pixels;
  return DecodeBytes(bytes, file_name, options);
}

ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        const ReadOptions& options) {
  TempDir dir;
  const std::string name = dir.File(file_name);
  WriteFile(name, bytes);
  ReadOutcome outcome;
  try {
    outcome.decoded = DecodeImage(
        name,
        [&](int32_t width, int32_t height) {
          ++outcome.allocations;
          outcome.block_width = width;
          outcome.block_height = height;
          outcome.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x5A);
          return outcome.pixels.data();
        },
        options);
  } catch (const Exception& e) {
    outcome.message = e.Message;
  }
  return outcome;
}

std::optional<std::string> FactOf(const DecodedImage& decoded, const std::string& name) {
  for (const ImageFact& fact : decoded.facts) {
    if (fact.name == name) return fact.value;
  }
  return std::nullopt;
}

bool RunCommand(const std::string& command, std::string& output) {
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return false;
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
    output.append(buffer, n);
  return pclose(pipe) == 0;
}

}  // namespace foot::test
