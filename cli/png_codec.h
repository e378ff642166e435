// PNG files: read through libspng as 8-bit blue-green-red-alpha with straight alpha, the
// layout of the library's images (other colour types and depths are converted), and
// written as 8-bit RGBA, compressed on every core.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

#include "zlib_stream.h"

namespace foot::cli {

struct PngHeader {
  uint32_t Width = 0;
  uint32_t Height = 0;
  uint8_t BitDepth = 0;
  uint8_t ColourType = 0;
  bool Interlaced = false;
};

// The most pixels a PNG may have to be read unless the caller says otherwise (foot's
// --max-pixels): 2^28, as in 16384 x 16384, 1 GiB of 32-bit pixels. A small compressed
// file can claim far more.
constexpr uint64_t DefaultMaxPixels = uint64_t{1} << 28;

// The header of a PNG file, from the file's header and the chunks before its image data
// (their checksums checked); no pixel is decoded. An image of more than MaxPixels pixels
// is refused. Throws CliError naming the file and the reason.
PngHeader ReadPngHeader(const std::string& file_name, uint64_t max_pixels = DefaultMaxPixels);

// Gives the block for a Width x Height image, Width * 4 bytes per row, top row first.
using PixelBlockFor = std::function<uint8_t*(int32_t width, int32_t height)>;

// Decodes a PNG file into the block Allocate gives. An image of more than MaxPixels
// pixels, or whose byte count does not fit in a signed 32-bit integer, is refused before
// anything is allocated; Allocate is called only once the image data has been found.
// Every chunk's checksum is checked, up to IEND. Throws CliError naming the file and the
// reason, "out of memory" included (from Allocate too, by std::bad_alloc).
void ReadPng(const std::string& file_name, const PixelBlockFor& allocate,
             uint64_t max_pixels = DefaultMaxPixels);

// How hard WritePng compresses: the deflate level (MinPngLevel stores, MaxPngLevel gives
// the smallest files). The default is about as fast as writing the pixels uncompressed
// on two cores, with files about the size of ImageMagick's.
constexpr int MinPngLevel = MinDeflateLevel;
constexpr int MaxPngLevel = MaxDeflateLevel;
constexpr int DefaultPngLevel = 6;

struct PngWriteOptions {
  int Level = DefaultPngLevel;
  // Rows are filtered and compressed in pieces of about this many bytes (at least a row),
  // side by side on Threads threads (0: one per core).
  std::size_t PieceBytes = std::size_t{4} << 20;
  unsigned Threads = 0;
};

// Writes Width x Height blue-green-red-alpha pixels (Width * 4 bytes per row) as an 8-bit
// RGBA PNG file through the library's replacing stream: the old file stays as it was until
// the new one is complete and on disk. Throws CliError for what a PNG cannot hold (a 0 x 0
// image) and the library's Exception for stream failures.
void WritePng(const std::string& file_name, const uint8_t* bits, int32_t width, int32_t height,
              const PngWriteOptions& options = {});

// "greyscale", "RGB", "indexed", "greyscale with alpha", "RGBA".
std::string PngColourTypeName(uint8_t colour_type);

}  // namespace foot::cli
