// The writers of the formats that TFoot's own writers do not cover. Each writes a
// Width x Height picture (Width * 4 bytes a row, blue first, top row first) to the
// stream, without committing it, and refuses what its format cannot hold through
// RefuseWrite.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/support/replace_file_stream.h"

namespace foot::formats {

struct PixelsOut {
  const uint8_t* bits = nullptr;
  int32_t width = 0;
  int32_t height = 0;
};

// Options.icc_profile when it is one to embed: an RGB profile (its header's colour space
// 'RGB '), as the pixels written are; a grey or CMYK profile describes no RGB file. Null
// otherwise.
inline const std::vector<uint8_t>* ProfileToEmbed(const WriteOptions& options) {
  const std::vector<uint8_t>& profile = options.icc_profile;
  if (profile.size() < 128 || std::memcmp(profile.data() + 16, "RGB ", 4) != 0) return nullptr;
  return &profile;
}

void EncodePng(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
               const std::string& file_name);
// EncodePng with the rows filtered and compressed in pieces of about piece_bytes bytes
// (at least a row), side by side on options.threads threads.
inline constexpr std::size_t DefaultPngPieceBytes = std::size_t{4} << 20;
void EncodePngInPieces(TAReplaceFileStream& stream, const PixelsOut& pixels,
                       const WriteOptions& options, const std::string& file_name,
                       std::size_t piece_bytes);
void EncodeWebP(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
                const std::string& file_name);
void EncodeTga(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
               const std::string& file_name);
// Unlike the others, takes an empty picture: a BMP file may be 0 pixels wide or high.
void EncodeBmp(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
               const std::string& file_name);

}  // namespace foot::formats
