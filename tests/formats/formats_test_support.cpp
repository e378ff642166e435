/*
 * Helpers for the format tests. They decode given bytes through a temporary file while recording
 * each pixel block request and any refusal. They also look up a decoded fact by name, run shell
 * commands, and compare pixels with what other installed readers (Pillow, ImageMagick,
 * GraphicsMagick) produce from the same file.
 */
#include "formats_test_support.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <utility>

#include "foot/support/exception.h"
#include "test_support.h"

namespace foot::test {

ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        uint64_t max_pixels) {
  ReadOptions options;
  // Only the pixel limit differs from default options; the other overload does the work.
  options.max_pixels = max_pixels;
  return DecodeBytes(bytes, file_name, options);
}

ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        const ReadOptions& options) {
  TempDir dir;
  const std::string name = dir.File(file_name);
  // Decoding takes a path, so the bytes go to a file named file_name in a temporary directory.
  WriteFile(name, bytes);
  ReadOutcome outcome;
  try {
    outcome.decoded = DecodeImage(
        name,
        [&](int32_t width, int32_t height) {
          ++outcome.allocations;
          outcome.block_width = width;
          outcome.block_height = height;
          // Filled with 0x5A so that pixels the decoder never writes stay visible to the test.
          outcome.pixels.assign(static_cast<std::size_t>(width) * height * 4, 0x5A);
          return outcome.pixels.data();
        },
        options);
  } catch (const Exception& e) {
    // On a refusal, decoded stays default-constructed, while allocations and the block size keep
    // whatever was recorded before the throw.
    outcome.message = e.Message;
  }
  return outcome;
}

std::optional<std::string> FactOf(const DecodedImage& decoded, const std::string& name) {
  for (const ImageFact& fact : decoded.facts) {
    // The first fact with a matching name wins; no match gives nullopt.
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
  // True only when the command exits with status zero; output is appended even when it fails.
  return pclose(pipe) == 0;
}

std::string RgbaOf(const TFoot& image) {
  std::string rgba;
  const uint8_t* bits = image.Data->Bits;
  for (int32_t i = 0; i < image.Data->PixelCount; ++i) {
    const uint8_t* p = bits + static_cast<std::size_t>(i) * 4;
    // Bytes 2, 1, 0, 3 of each pixel, so blue-green-red-alpha becomes the RGBA that the other
    // readers write.
    rgba += {static_cast<char>(p[2]), static_cast<char>(p[1]), static_cast<char>(p[0]),
             static_cast<char>(p[3])};
  }
  return rgba;
}

void ExpectOtherReadersRead(const std::string& file_name, const std::string& expected,
                            unsigned readers) {
  const std::string quoted = "'" + file_name + "'";
  const std::string pillow = "/usr/bin/python3 -c 'import PIL' 2>/dev/null";
  const struct {
    OtherReader reader;
    std::string present;
    std::string read;
  } all[] = {
      {Pillow, pillow,
       "/usr/bin/python3 -c 'import sys; from PIL import Image; "
       "sys.stdout.buffer.write(Image.open(sys.argv[1]).convert(\"RGBA\").tobytes())' " +
           quoted},
      {PillowAsRgba, pillow,
       "/usr/bin/python3 -c 'import sys; from PIL import Image; im = Image.open(sys.argv[1]); "
       "assert im.mode == \"RGBA\", im.mode; sys.stdout.buffer.write(im.tobytes())' " +
           quoted},
      {ImageMagick, "command -v convert >/dev/null", "convert " + quoted + " -depth 8 rgba:-"},
      {GraphicsMagick, "command -v gm >/dev/null", "gm convert " + quoted + " -depth 8 rgba:-"},
  };
  int ran = 0;
  for (const auto& r : all) {
    // readers is a bit mask of OtherReader values.
    if ((readers & r.reader) == 0) continue;
    SCOPED_TRACE(r.read);
    std::string ignored;
    // A reader that is not installed is passed over rather than failed.
    if (!RunCommand(r.present, ignored)) continue;
    std::string got;
    EXPECT_TRUE(RunCommand(r.read, got));
    EXPECT_TRUE(got == expected) << got.size() << " bytes, expected " << expected.size();
    ++ran;
  }
  // The test is skipped only when none of the selected readers ran.
  if (ran == 0) GTEST_SKIP() << "none of the other readers is installed";
}

}  // namespace foot::test
