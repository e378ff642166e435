// PNG files through Debian's libspng: every colour type and depth, as 8-bit
// blue-green-red-alpha with straight alpha (tRNS becomes alpha, 16-bit samples keep their
// high byte, no gamma correction: the bytes stay as stored). An iCCP profile is handed on
// (DecodeImage converts from it); gAMA and cHRM are not used, as Pillow does not use them.
#include <spng.h>

#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "foot/formats/decode_context_p.h"
#include "foot/formats/rgba_order_p.h"

namespace foot::formats {

namespace {

// Ancillary chunks other than iCCP are not used; these limits keep a hostile file from
// making the decoder hold much memory for them.
constexpr std::size_t ChunkSizeLimit = 16u << 20;
constexpr std::size_t ChunkCacheLimit = 64u << 20;

// The longest side an image can have: W * 4 bytes must fit in a signed 32-bit integer.
constexpr uint32_t SideLimit = INT32_MAX / 4;

struct ContextDeleter {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};
using Context = std::unique_ptr<spng_ctx, ContextDeleter>;

std::string ColourTypeName(uint8_t colour_type) {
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

// The data of the first eXIf chunk after the image data, found by walking the chunks'
// headers: libspng has read the chunks only up to the image data when the block is asked
// for, and Pillow takes eXIf from anywhere. Empty when there is none before IEND or the
// chunk list breaks off first.
std::vector<uint8_t> ExifAfterImageData(const uint8_t* data, std::size_t size) {
  constexpr std::size_t Signature = 8;
  bool image_data = false;
  for (std::size_t at = Signature; size - at >= 12;) {
    const std::size_t length = std::size_t{data[at]} << 24 | std::size_t{data[at + 1]} << 16 |
                               std::size_t{data[at + 2]} << 8 | data[at + 3];
    if (length > size - at - 12) break;
    const uint8_t* type = data + at + 4;
    if (std::memcmp(type, "IDAT", 4) == 0) image_data = true;
    if (image_data && std::memcmp(type, "eXIf", 4) == 0) {
      return std::vector<uint8_t>(type + 4, type + 4 + length);
    }
    if (std::memcmp(type, "IEND", 4) == 0) break;
    at += 12 + length;
  }
  return {};
}

// The eXIf chunk's TIFF data, for its orientation.
void HandOverExif(DecodeContext& context, spng_ctx* ctx, const uint8_t* data, std::size_t size) {
  spng_exif exif{};
  if (spng_get_exif(ctx, &exif) == 0 && exif.data != nullptr) {
    context.SetExif(std::vector<uint8_t>(exif.data, exif.data + exif.length));
  } else {
    context.SetExif(ExifAfterImageData(data, size));
  }
}

}  // namespace

void DecodePng(DecodeContext& context, const uint8_t* data, std::size_t size) {
  auto check = [&](int rc) {
    if (rc == SPNG_EMEM) throw std::bad_alloc();
    if (rc != 0) context.Refuse(spng_strerror(rc));
  };
  Context owner(spng_ctx_new(0));
  if (!owner) throw std::bad_alloc();
  spng_ctx* ctx = owner.get();
  check(spng_set_chunk_limits(ctx, ChunkSizeLimit, ChunkCacheLimit));
  // libspng refuses a side no image can have as soon as it reads the header.
  check(spng_set_image_limits(ctx, SideLimit, SideLimit));
  // A wrong checksum refuses the file, in ancillary chunks too (libspng would drop them).
  check(spng_set_crc_action(ctx, SPNG_CRC_ERROR, SPNG_CRC_ERROR));
  check(spng_set_png_buffer(ctx, data, size));
  spng_ihdr ihdr{};
  check(spng_get_ihdr(ctx, &ihdr));
  context.AddNumber("bit_depth", ihdr.bit_depth);
  context.AddText("colour_type", ColourTypeName(ihdr.color_type));
  context.AddTruth("interlaced", ihdr.interlace_method != 0);
  // The chunks up to the image data; the header's checksum is only read with them.
  check(spng_decode_chunks(ctx));
  if (ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE ||
      ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA) {
    context.SetStoredColours(StoredColours::Grey);
  }
  spng_iccp iccp{};
  if (spng_get_iccp(ctx, &iccp) == 0 && iccp.profile != nullptr) {
    const auto* profile = reinterpret_cast<const uint8_t*>(iccp.profile);
    context.SetIccProfile(std::vector<uint8_t>(profile, profile + iccp.profile_len));
  }
  context.CheckSize(ihdr.width, ihdr.height);
  spng_trns trns{};
  context.SetHasAlpha(ihdr.color_type == SPNG_COLOR_TYPE_GRAYSCALE_ALPHA ||
                      ihdr.color_type == SPNG_COLOR_TYPE_TRUECOLOR_ALPHA ||
                      spng_get_trns(ctx, &trns) == 0);
  HandOverExif(context, ctx, data, size);
  std::size_t length = 0;
  check(spng_decoded_image_size(ctx, SPNG_FMT_RGBA8, &length));
  if (length != std::size_t{ihdr.width} * ihdr.height * 4) context.Refuse("unexpected size");
  // Row by row, straight into the block, which is made only once the image data has been
  // found.
  check(spng_decode_image(ctx, nullptr, 0, SPNG_FMT_RGBA8,
                          SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE));
  uint8_t* bits = context.Allocate(ihdr.width, ihdr.height);
  const std::size_t line = std::size_t{ihdr.width} * 4;
  // An interlaced image gives each row once per pass; libspng puts that pass's pixels in
  // their places within the row. The end shows as SPNG_EOI from the last row or, after
  // some passes, from the next row's info.
  for (;;) {
    spng_row_info row{};
    int rc = spng_get_row_info(ctx, &row);
    if (rc == 0) rc = spng_decode_row(ctx, bits + row.row_num * line, line);
    if (rc == SPNG_EOI) break;
    check(rc);
  }
  // The decoder stops where the zlib stream ends: the last IDAT's checksum and the chunks
  // after it up to IEND are only checked when read.
  check(spng_decode_chunks(ctx));
  SwapRedBlue(bits, bits, std::size_t{ihdr.width} * ihdr.height);
}

}  // namespace foot::formats
