// PNG files made chunk by chunk for the tests: each chunk with its checksum (or a wrong
// one on purpose), image data deflated by zlib, Adam7 interlacing, and the hostile files
// a reader meets (a decompression bomb, a header that claims gigabytes).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace foot::test {

using Bytes = std::vector<uint8_t>;

struct PngChunk {
  std::string type;  // four letters
  Bytes data;
  bool bad_crc = false;  // the stored checksum has one bit flipped
};

// The signature followed by the chunks, each with its length and checksum.
Bytes BuildPng(const std::vector<PngChunk>& chunks);

// The data of an IHDR chunk.
Bytes IhdrData(uint32_t width, uint32_t height, uint8_t bit_depth, uint8_t colour_type,
               bool interlaced = false);

// An 8-bit RGBA image of width x height (rgba: 4 bytes a pixel, top row first) as chunks:
// IHDR, the zlib stream split over idat_count IDAT chunks, IEND. Adam7 when interlaced.
std::vector<PngChunk> RgbaPngChunks(const Bytes& rgba, uint32_t width, uint32_t height,
                                    bool interlaced = false, int idat_count = 1);

// The data of an iCCP chunk of the profile: its name ("ICC profile"), a zero, compression
// method 0 and the profile as a zlib stream.
Bytes IccpData(const Bytes& profile);

// The index of the last chunk of type.
std::size_t LastChunk(const std::vector<PngChunk>& chunks, const std::string& type);

// 20000 x 20000 1-bit greyscale, all black: a file of about 48 KB whose pixels take
// 1.6 GB as 32-bit pixels.
const Bytes& BombPng();

// 68 bytes that claim a 16383 x 32767 RGBA image (2 GiB of pixels): the header, the
// start of a zlib stream and IEND.
Bytes HugeHeaderPng();

}  // namespace foot::test
