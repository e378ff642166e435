#include "png_codec.h"

#include <libdeflate.h>
#include <spng.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "cli_error.h"
#include "foot/image/foot_data.h"
#include "foot/support/replace_file_stream.h"
#include "png_row_filter.h"
#include "rgba_order.h"
#include "zlib_stream.h"

namespace foot::cli {

namespace {

// Ancillary chunks are not used; these limits keep a hostile file from making the
// decoder hold much memory for them.
constexpr std::size_t ChunkSizeLimit = 16u << 20;
constexpr std::size_t ChunkCacheLimit = 64u << 20;

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};
using InputFile = std::unique_ptr<std::FILE, FileCloser>;

[[noreturn]] void Refuse(const std::string& file_name, const std::string& reason) {
  throw CliError("Cannot read png file \"" + file_name + "\": " + reason + ".");
}

void Check(int rc, const std::string& file_name) {
  if (rc != 0) Refuse(file_name, spng_strerror(rc));
}

// The longest side an image can have: W * 4 bytes must fit in a signed 32-bit integer.
constexpr uint32_t SideLimit = INT32_MAX / 4;

// A decoder on an open file, its header and the chunks before the image data read.
struct Decoder {
  InputFile file;
  Context ctx;
  spng_ihdr ihdr{};
};

// Opens the file and reads up to its image data. A file of more than MaxPixels pixels is
// refused here, before anything of the image's size exists.
Decoder OpenDecoder(const std::string& file_name, uint64_t max_pixels) {
  Decoder decoder;
  decoder.file.reset(std::fopen(file_name.c_str(), "rb"));
  if (!decoder.file) Refuse(file_name, "cannot open the file");
  decoder.ctx.reset(spng_ctx_new(0));
  if (!decoder.ctx) throw std::bad_alloc();
  spng_ctx* ctx = decoder.ctx.get();
  Check(spng_set_chunk_limits(ctx, ChunkSizeLimit, ChunkCacheLimit), file_name);
  // libspng refuses a side no image can have as soon as it reads the header.
  Check(spng_set_image_limits(ctx, SideLimit, SideLimit), file_name);
  // A wrong checksum refuses the file, in ancillary chunks too (libspng would drop them).
  Check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR), file_name);
  Check(spng_set_png_file(ctx, decoder.file.get()), file_name);
  Check(spng_get_ihdr(ctx, &decoder.ihdr), file_name);
  // The chunks up to the image data; the header's checksum is only read with them.
  Check(spng_decode_chunks(ctx), file_name);
  const uint64_t pixels = uint64_t{decoder.ihdr.width} * decoder.ihdr.height;
  if (pixels > max_pixels) {
    Refuse(file_name, std::to_string(decoder.ihdr.width) + " x " +
                          std::to_string(decoder.ihdr.height) + " is more than the limit of " +
                          std::to_string(max_pixels) + " pixels (--max-pixels)");
  }
  return decoder;
}

// Runs Read; running out of memory on the way refuses the file by name.
template <typename Result, typename Read>
Result NamingMemoryFailure(const std::string& file_name, const Read& read) {
  try {
    return read();
  } catch (const std::bad_alloc&) {
    Refuse(file_name, "out of memory");
  }
}

void DecodeInto(const std::string& file_name, const PixelBlockFor& allocate, uint64_t max_pixels) {
  Decoder decoder = OpenDecoder(file_name, max_pixels);
  spng_ctx* ctx = decoder.ctx.get();
  // The library's own size rule: W * H * 4 must fit in a signed 32-bit integer.
  TFootData size;
  if (decoder.ihdr.width > INT32_MAX || decoder.ihdr.height > INT32_MAX ||
      !SetDataSize(size, static_cast<int32_t>(decoder.ihdr.width),
                   static_cast<int32_t>(decoder.ihdr.height))) {
    Refuse(file_name, "image too large");
  }
  std::size_t length = 0;
  Check(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length), file_name);
  if (length != static_cast<std::size_t>(size.ByteSize)) Refuse(file_name, "unexpected size");
  // Row by row, straight into the block, which is made only once the image data has been
  // found. tRNS becomes alpha; no gamma correction, so the bytes stay as stored.
  Check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE),
        file_name);
  uint8_t* bits = allocate(size.Width, size.Height);
  const auto line = static_cast<std::size_t>(size.LineSize);
  // An interlaced image gives each row once per pass; libspng puts that pass's pixels in
  // their places within the row. The end shows as SPNG_EOI from the last row or, after
  // some passes, from the next row's info.
  for (;;) {
    spng_row_info row{};
    int rc = spng_get_row_info(ctx, &row);
    if (rc == 0) rc = spng_decode_row(ctx, bits + row.row_num * line, line);
    if (rc == SPNG_EOI) break;
    Check(rc, file_name);
  }
  // The decoder stops where the zlib stream ends: the last IDAT's checksum and the chunks
  // after it up to IEND are only checked when read.
  Check(spng_decode_chunks(ctx), file_name);
  SwapRedBlue(bits, bits, static_cast<std::size_t>(size.PixelCount));
}

// The eight bytes every PNG file starts with.
constexpr uint8_t PngSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

// Kept well below PNG's limit of 2^31 - 1 bytes of data in a chunk.
constexpr std::size_t MaxChunkData = std::size_t{1} << 30;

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

}  // namespace

PngHeader ReadPngHeader(const std::string& file_name, uint64_t max_pixels) {
  return NamingMemoryFailure<PngHeader>(file_name, [&] {
    const Decoder decoder = OpenDecoder(file_name, max_pixels);
    return PngHeader{decoder.ihdr.width, decoder.ihdr.height, decoder.ihdr.bit_depth,
                     decoder.ihdr.color_type, decoder.ihdr.interlace_method != 0};
  });
}

void ReadPng(const std::string& file_name, const PixelBlockFor& allocate, uint64_t max_pixels) {
  NamingMemoryFailure<void>(file_name, [&] { DecodeInto(file_name, allocate, max_pixels); });
}

void WritePng(const std::string& file_name, const uint8_t* bits, int32_t width, int32_t height,
              const PngWriteOptions& options) {
  if (width <= 0 || height <= 0) {
    throw CliError("Cannot write png file \"" + file_name +
                   "\": a PNG cannot hold an empty image.");
  }
  if (width > static_cast<int32_t>(SideLimit)) {
    throw CliError("Cannot write png file \"" + file_name + "\": image too large.");
  }
  TAReplaceFileStream stream(file_name);
  stream.WriteBuffer(PngSignature, sizeof PngSignature);
  uint8_t ihdr[13] = {};
  PutBigEndian(ihdr, static_cast<uint32_t>(width));
  PutBigEndian(ihdr + 4, static_cast<uint32_t>(height));
  ihdr[8] = 8;                                // bits per sample
  ihdr[9] = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;  // then deflate, adaptive filters, no interlace
  WriteChunk(stream, "IHDR", ihdr, sizeof ihdr);
  // Pieces of whole rows, filtered and compressed side by side; each goes out as IDAT
  // chunks once it and those before it are done.
  const std::size_t row_bytes = static_cast<std::size_t>(width) * 4 + 1;
  const auto rows_per_piece = static_cast<int32_t>(
      std::clamp<std::size_t>(options.PieceBytes / row_bytes, 1, static_cast<std::size_t>(height)));
  const std::size_t pieces = static_cast<std::size_t>((height - 1) / rows_per_piece + 1);
  const RowFilterChoice filter =
      options.Level == 0 ? RowFilterChoice::None : RowFilterChoice::Adaptive;
  auto fill = [&](std::size_t index, PieceBytes& bytes) {
    const auto first = static_cast<int32_t>(index) * rows_per_piece;
    FilterRows(bits, width, first, std::min(rows_per_piece, height - first), filter, bytes);
  };
  auto sink = [&](const uint8_t* data, std::size_t size) {
    for (std::size_t at = 0; at < size; at += MaxChunkData) {
      WriteChunk(stream, "IDAT", data + at, std::min(MaxChunkData, size - at));
    }
  };
  WriteZlibStream(pieces, fill, ZlibStreamOptions{options.Level, options.Threads}, sink);
  WriteChunk(stream, "IEND", nullptr, 0);
  stream.Commit();
}

std::string PngColourTypeName(uint8_t colour_type) {
  switch (colour_type) {
    case SPNG_COLOR_TYPE_GRAYSCALE:
      return "greyscale";
    case SPNG_COLOR_TYPE_TRUECOLOR:
      return "RGB";
    case SPNG_COLOR_TYPE_INDEXED:
      return "indexed";
    case SPNG_COLOR_TYPE_GRAYSCALE_ALPHA:
      return "greyscale with alpha";
    case SPNG_COLOR_TYPE_TRUECOLOR_ALPHA:
      return "RGBA";
    default:
      return "colour type " + std::to_string(colour_type);
  }
}

}  // namespace foot::cli
