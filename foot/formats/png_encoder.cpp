// PNG files written as 8-bit RGBA, their rows filtered and compressed on every core
// (zlib_stream_p.h), through the library's replacing stream; with an iCCP chunk when an ICC
// profile is given.
#include <libdeflate.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foot/formats/encoders_p.h"
#include "foot/formats/format_errors_p.h"
#include "foot/formats/png_row_filter_p.h"
#include "foot/formats/zlib_stream_p.h"

namespace foot::formats {

namespace {

// The eight bytes every PNG file starts with.
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Kept well below PNG's limit of 2^31 - 1 bytes of data in a chunk.
constexpr std::size_t MaxChunkData = std::size_t{1} << 30;

// Colour type 6: red, green, blue and alpha samples.
constexpr uint8_t TruecolourAlpha = 6;

void PutBigEndian(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    at[i] = static_cast<uint8_t>(value >> (24 - 8 * i));
}

// One chunk: its length, type, data and the CRC-32 of type and data.
void WriteChunk(TAReplaceFileStream& stream, const char (&type)[5], const uint8_t* data,
                std::size_t size) {
  uint8_t head[8];
  PutBigEndian(head, static_cast<uint32_t>(size));
  std::memcpy(head + 4, type, 4);
  uint32_t crc = libdeflate_crc32(0, head + 4, 4);
  stream.WriteBuffer(head, sizeof head);
  if (size != 0) {
    crc = libdeflate_crc32(crc, data, size);
    stream.WriteBuffer(data, static_cast<int32_t>(size));
  }
  uint8_t tail[4];
  PutBigEndian(tail, crc);
  stream.WriteBuffer(tail, sizeof tail);
}

// The iCCP chunk of the profile: a name, a zero, compression method 0 (zlib) and the
// profile compressed.
void WriteIccProfile(TAReplaceFileStream& stream, const std::vector<uint8_t>& profile,
                     const std::string& file_name) {
  static constexpr char Name[] = "ICC profile";  // with its terminating zero
  constexpr std::size_t Head = sizeof Name + 1;  // and the compression method
  const std::unique_ptr<libdeflate_compressor, decltype(&libdeflate_free_compressor)> compressor(
      libdeflate_alloc_compressor(9), &libdeflate_free_compressor);
  if (!compressor) throw std::bad_alloc();
  const std::size_t bound = libdeflate_zlib_compress_bound(compressor.get(), profile.size());
  std::vector<uint8_t> data(Head + bound, 0);
  std::memcpy(data.data(), Name, sizeof Name);
  const std::size_t size = libdeflate_zlib_compress(compressor.get(), profile.data(),
                                                    profile.size(), data.data() + Head, bound);
  if (size == 0 || Head + size > MaxChunkData) {
    RefuseWrite(file_name, "the ICC profile of " + std::to_string(profile.size()) +
                               " bytes does not fit in a PNG chunk");
  }
  WriteChunk(stream, "iCCP", data.data(), Head + size);
}

}  // namespace

void EncodePng(TAReplaceFileStream& stream, const PixelsOut& pixels, const WriteOptions& options,
               const std::string& file_name) {
  EncodePngInPieces(stream, pixels, options, file_name, DefaultPngPieceBytes);
}

void EncodePngInPieces(TAReplaceFileStream& stream, const PixelsOut& pixels,
                       const WriteOptions& options, const std::string& file_name,
                       std::size_t piece_bytes) {
  if (options.png_level < MinPngLevel || options.png_level > MaxPngLevel) {
    RefuseWrite(file_name, "PNG level " + std::to_string(options.png_level) + " is not 0 to " +
                               std::to_string(MaxPngLevel));
  }
  const int32_t width = pixels.width;
  const int32_t height = pixels.height;
  stream.WriteBuffer(PngSignature, sizeof PngSignature);
  uint8_t ihdr[13] = {};
  PutBigEndian(ihdr, static_cast<uint32_t>(width));
  PutBigEndian(ihdr + 4, static_cast<uint32_t>(height));
  ihdr[8] = 8;                // bits per sample
  ihdr[9] = TruecolourAlpha;  // then deflate, adaptive filters, no interlace
  WriteChunk(stream, "IHDR", ihdr, sizeof ihdr);
  if (const std::vector<uint8_t>* profile = ProfileToEmbed(options)) {
    WriteIccProfile(stream, *profile, file_name);
  }
  // Pieces of whole rows, filtered and compressed side by side; each goes out as IDAT
  // chunks once it and those before it are done.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4 + 1;
  const auto rows_per_piece = static_cast<int32_t>(
      std::clamp<std::size_t>(piece_bytes / row_bytes, 1, static_cast<std::size_t>(height)));
  const std::size_t pieces = static_cast<std::size_t>((height - 1) / rows_per_piece + 1);
  const RowFilterChoice filter =
      options.png_level == 0 ? RowFilterChoice::None : RowFilterChoice::Adaptive;
  auto fill = [&](std::size_t index, PieceBytes& bytes) {
    const auto first = static_cast<int32_t>(index) * rows_per_piece;
    FilterRows(pixels.bits, width, first, std::min(rows_per_piece, height - first), filter, bytes);
  };
  auto sink = [&](const uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += MaxChunkData) {
      WriteChunk(stream, "IDAT", data + at, std::min(MaxChunkData, size - at));
    }
  };
  WriteZlibStream(pieces, fill, ZlibStreamOptions{options.png_level, options.threads}, sink);
  WriteChunk(stream, "IEND", nullptr, 0);
}

}  // namespace foot::formats
