// What the formats suites share: a file's bytes decoded through DecodeImage with the block
// and the refusal kept, a decoded picture's facts by name, and another program's output.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/image/foot_object.h"

namespace foot::test {

// What decoding a file gave: the pixels (a block first filled with 0x5A, so that a byte
// the decoder leaves shows), the size and facts, or the refusal's message; and how many
// blocks were asked for, at what size.
struct ReadOutcome {
  std::vector<uint8_t> pixels;
  DecodedImage decoded;
  std::string message;
  int allocations = 0;
  int32_t block_width = 0;  // the size the (last) block was asked for
  int32_t block_height = 0;
};

// Decodes Bytes, written to a temporary file named file_name.
ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        uint64_t max_pixels = DefaultMaxPixels);
// The same, read as Options ask.
ReadOutcome DecodeBytes(const std::vector<uint8_t>& bytes, const std::string& file_name,
                        const ReadOptions& options);

// The value of the decoded picture's fact of that name, or none.
std::optional<std::string> FactOf(const DecodedImage& decoded, const std::string& name);

// Runs command through the shell; its standard output is appended to Output. True when it
// ran to a zero exit.
bool RunCommand(const std::string& command, std::string& output);

// Programs that read the files the library writes, each asked for the pixels as RGBA bytes.
enum OtherReader : unsigned {
  Pillow = 1,          // Pillow, converting to RGBA
  PillowAsRgba = 2,    // Pillow, whose mode must be RGBA already (the file's alpha read)
  ImageMagick = 4,     // convert
  GraphicsMagick = 8,  // gm convert
};

// The image's pixels as RGBA bytes.
std::string RgbaOf(const TFoot& image);

// Expects each of Readers that the machine has to read the file as Expected (RGBA bytes);
// skips the test when it has none of them.
void ExpectOtherReadersRead(const std::string& file_name, const std::string& expected,
                            unsigned readers);

}  // namespace foot::test
