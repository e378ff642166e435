// BMP files by our own small reader: 1, 4 and 8-bit palettes, 16, 24 and 32-bit pixels
// with or without bit fields, RLE8 and RLE4, information headers of 12 (OS/2 1.x), 40,
// 52, 56, 64 (OS/2 2.x), 108 and 124 bytes, rows bottom-up or top-down. Every field is
// checked against the file's bytes before it is used, and a file must hold the rows it
// claims (an RLE stream must decode) before its block is asked for.
//
// Where readers disagree:
// - The fourth byte of a 32-bit pixel without bit fields is its alpha, as the library
//   writes it (Pillow shows such files opaque). So is it with bit fields that give only the
//   three standard colour masks (no alpha mask in the header), as the library's own
//   reader takes them. An alpha mask of 0 in a header that has one means opaque.
// - Bit fields may be any run of bits in the pixel; a field of k bits scales to 8 bits as
//   v * 255 / (2^k - 1). Masks that are all 0 mean the depth's usual layout.
// - Pixels an RLE stream skips (end of line, delta, an early end of bitmap) take palette
//   entry 0, opaque, as Pillow 9.4 shows the pixels an end of line skips. (Pillow refuses
//   an early end of bitmap, reads two bytes too many after a delta and ignores an end of
//   line at the start of a row; here each does what it says.) An encoded run longer than
//   the rest of its row is cut at the row's end, as Pillow cuts it; an absolute run or a
//   delta that leaves the picture is refused.
// - A palette index past the palette is refused (Pillow shows a grey of the index's value).
// - A palette is read up to where the pixels begin; a pixel offset that leaves no room
//   for the palette at all (the headers' end) is taken to mean right after it, as Pillow
//   does.
// - A 124-byte header's embedded ICC profile (colour space 'MBED') is handed on; one that
//   lies outside the file is read past with a warning rather than refusing the file: its
//   pixels are whole, and the profile is an extra that some writers get wrong. (Pillow
//   does not read BMP profiles.)
#include <algorithm>
#include <array>
#include <bit>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "foot/formats/colour_profile_p.h"
#include "foot/formats/decode_context_p.h"
#include "foot/image/codec/file_bytes_p.h"

namespace foot::formats {

namespace {

constexpr std::size_t FileHeaderSize = 14;
// Bit-field masks lie here, red, green, blue, then alpha: inside the longer headers, after
// the 40-byte one.
constexpr std::size_t MasksOffset = 54;

constexpr uint32_t OsCoreHeaderSize = 12;  // OS/2 1.x: 16-bit sides, no compression
constexpr uint32_t Os2HeaderSize = 64;     // OS/2 2.x: its own meaning of compression 3, 4
constexpr uint32_t V5HeaderSize = 124;     // BITMAPV5HEADER, which can embed a profile

// Where BITMAPV5HEADER holds bV5CSType, bV5ProfileData (the profile's offset from the
// header's start) and bV5ProfileSize, from the header's start.
constexpr std::size_t ColourSpaceAt = 56;
constexpr std::size_t ProfileDataAt = 112;
constexpr std::size_t ProfileSizeAt = 116;
constexpr uint32_t EmbeddedProfile = 0x4D424544;  // PROFILE_EMBEDDED, 'MBED'

// biCompression values.
constexpr uint32_t Rgb = 0;
constexpr uint32_t Rle8 = 1;
constexpr uint32_t Rle4 = 2;
constexpr uint32_t BitFields = 3;
constexpr uint32_t Jpeg = 4;
constexpr uint32_t Png = 5;
constexpr uint32_t AlphaBitFields = 6;

// Masks in file order: red, green, blue, alpha.
using Masks = std::array<uint32_t, 4>;
constexpr Masks Masks555 = {0x7C00, 0x03E0, 0x001F, 0};
constexpr Masks Masks24 = {0xFF0000, 0xFF00, 0xFF, 0};
constexpr Masks Masks32 = {0xFF0000, 0xFF00, 0xFF, 0xFF000000};

bool KnownHeaderSize(uint32_t size) {
  for (const uint32_t known : {12u, 40u, 52u, 56u, 64u, 108u, 124u}) {
    if (size == known) return true;
  }
  return false;
}

std::string Hex(uint32_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", value);
  return text;
}

// One channel of a bit-field pixel: where it lies and how its value scales to 8 bits.
struct Field {
  uint32_t shift = 0;
  uint32_t max = 0;    // the field's largest value; 0 when the file has no such field
  uint8_t absent = 0;  // the value without a field: 0 for a colour, 255 for alpha

  explicit Field(uint32_t mask, uint8_t value_without)
      : shift(mask == 0 ? 0 : static_cast<uint32_t>(std::countr_zero(mask))),
        max(mask >> shift),
        absent(value_without) {}

  uint8_t Of(uint32_t pixel) const {
    if (max == 0) return absent;
    const uint32_t v = (pixel >> shift) & max;
    if (max == 255) return static_cast<uint8_t>(v);
    return static_cast<uint8_t>(uint64_t{v} * 255 / max);
  }
};

struct Header {
  uint32_t size = 0;  // the information header's length
  int64_t width = 0;
  int64_t height = 0;  // without its sign
  bool top_down = false;
  uint32_t bits = 0;
  uint32_t compression = Rgb;
  uint32_t colours_used = 0;
  std::size_t palette_entry = 4;  // bytes of a palette entry: 3 in OS/2 1.x files
};

const char* CompressionName(uint32_t compression) {
  switch (compression) {
    case Rle8:
      return "RLE8";
    case Rle4:
      return "RLE4";
    case BitFields:
    case AlphaBitFields:
      return "bit fields";
    default:
      return "none";
  }
}

// Walks an RLE8 or RLE4 stream in the file's row order (row 0 at the bottom), handing
// each pixel it sets to put(x, row, index). Returns why the stream cannot be read, or
// nullptr. It stops at the end of bitmap or once the last row is full. An absolute run is
// padded to an even number of bytes from the stream's start.
template <typename Put>
const char* WalkRle(const uint8_t* p, const uint8_t* end, uint64_t width, uint64_t height,
                    bool rle4, Put put) {
  uint64_t x = 0;
  uint64_t row = 0;
  while (row < height && !(row + 1 == height && x == width)) {
    if (end - p < 2) return "premature end of data";
    const uint8_t count = p[0];
    const uint8_t value = p[1];
    p += 2;
    if (count != 0) {
      // Some writers give runs longer than the row: what lies past its end is dropped.
      const uint64_t n = std::min<uint64_t>(count, width - x);
      for (uint64_t i = 0; i < n; ++i) {
        const uint8_t index = !rle4 ? value : (i % 2 == 0 ? value >> 4 : value & 15);
        put(x + i, row, index);
      }
      x += n;
    } else if (value == 0) {  // end of line
      x = 0;
      ++row;
    } else if (value == 1) {  // end of bitmap
      break;
    } else if (value == 2) {  // delta: right, then up (further into the file's rows)
      if (end - p < 2) return "premature end of data";
      if (p[0] > width - x || p[1] >= height - row) return "RLE delta past the end of the picture";
      x += p[0];
      row += p[1];
      p += 2;
    } else {  // an absolute run of Value pixels, padded to an even number of bytes
      const uint64_t n = value;
      const std::size_t bytes = rle4 ? (n + 1) / 2 : n;
      if (n > width - x) return "RLE run past the end of a row";
      if (static_cast<std::size_t>(end - p) < bytes) return "premature end of data";
      for (uint64_t i = 0; i < n; ++i) {
        const uint8_t byte = p[rle4 ? i / 2 : i];
        put(x + i, row, !rle4 ? byte : (i % 2 == 0 ? byte >> 4 : byte & 15));
      }
      x += n;
      // The padding byte may be missing at the very end of the file.
      p += std::min<std::size_t>(bytes + bytes % 2, static_cast<std::size_t>(end - p));
    }
  }
  return nullptr;
}

class BmpReader {
 public:
  BmpReader(DecodeContext& context, const uint8_t* data, std::size_t size)
      : context_(context), data_(data), size_(size) {}

  void Decode() {
    ReadHeader();
    if (header_.bits <= 8) {
      ReadPalette();
    } else {
      ReadMasks();
    }
    context_.AddNumber("header_size", header_.size);
    context_.AddNumber("bit_depth", header_.bits);
    context_.AddText("compression", CompressionName(header_.compression));
    context_.AddText("rows", header_.top_down ? "top-down" : "bottom-up");
    if (header_.bits <= 8) context_.AddNumber("palette_colours", colours_);
    // A palette's fourth byte is not read; pixels of 16 bits and more carry alpha where
    // their masks give it a field.
    context_.SetHasAlpha(header_.bits > 8 && masks_[3] != 0);
    ReadProfile();
    if (header_.compression == Rle8 || header_.compression == Rle4) {
      DecodeRle();
    } else {
      DecodeRows();
    }
  }

 private:
  [[noreturn]] void Refuse(const std::string& reason) const { context_.Refuse(reason); }

  void ReadHeader() {
    if (size_ < FileHeaderSize + 4) Refuse("premature end of data");
    header_.size = GetLE32(data_ + FileHeaderSize);
    if (!KnownHeaderSize(header_.size)) {
      Refuse("an information header of " + std::to_string(header_.size) +
             " bytes, which is no BMP header this library reads");
    }
    if (size_ < FileHeaderSize + header_.size) Refuse("premature end of data");
    const uint8_t* info = data_ + FileHeaderSize;
    if (header_.size == OsCoreHeaderSize) {
      header_.width = GetLE16(info + 4);
      header_.height = GetLE16(info + 6);
      header_.bits = GetLE16(info + 10);
      header_.palette_entry = 3;
    } else {
      header_.width = GetLE32Signed(info + 4);
      const int64_t height = GetLE32Signed(info + 8);
      header_.top_down = height < 0;
      header_.height = height < 0 ? -height : height;
      header_.bits = GetLE16(info + 14);
      header_.compression = GetLE32(info + 16);
      header_.colours_used = GetLE32(info + 32);
    }
    context_.CheckSize(header_.width, header_.height);
    CheckCompression();
  }

  void CheckCompression() const {
    const uint32_t compression = header_.compression;
    const std::string number = " (compression " + std::to_string(compression) + ")";
    if (header_.size == Os2HeaderSize && (compression == 3 || compression == 4)) {
      Refuse(std::string(compression == 3 ? "OS/2 Huffman" : "OS/2 RLE24") + " coding" + number +
             ", which this library does not read");
    }
    if (compression == Jpeg || compression == Png) {
      Refuse(std::string("holds a ") + (compression == Jpeg ? "JPEG" : "PNG") + number +
             ", which is not read inside a BMP");
    }
    if (compression > AlphaBitFields) Refuse("unknown compression " + std::to_string(compression));
    const uint32_t bits = header_.bits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) {
      Refuse(std::to_string(bits) + " bits a pixel, which BMP does not define");
    }
    if ((compression == Rle8 && bits != 8) || (compression == Rle4 && bits != 4)) {
      Refuse(std::string(CompressionName(compression)) + " compression of " + std::to_string(bits) +
             "-bit pixels");
    }
    if ((compression == BitFields || compression == AlphaBitFields) && bits < 16) {
      Refuse("bit fields for " + std::to_string(bits) + "-bit pixels");
    }
    if ((compression == Rle8 || compression == Rle4) && header_.top_down) {
      Refuse("RLE rows stored top-down");
    }
  }

  // Where the pixels begin: at the file header's offset, which must lie past the headers
  // (Headers end) and within the file.
  uint64_t PixelOffset(uint64_t headers_end) const {
    const uint64_t offset = GetLE32(data_ + 10);
    if (offset < headers_end) {
      Refuse("pixel data offset " + std::to_string(offset) + " inside the headers");
    }
    if (offset > size_) {
      Refuse("pixel data offset " + std::to_string(offset) + " past the end of the file (" +
             std::to_string(size_) + " bytes)");
    }
    return offset;
  }

  void ReadPalette() {
    const uint64_t start = FileHeaderSize + header_.size;
    const uint64_t most = uint64_t{1} << header_.bits;
    const uint64_t declared = header_.colours_used != 0 ? header_.colours_used : most;
    // Some writers leave the palette out of the offset: the pixels then follow it.
    if (GetLE32(data_ + 10) == start) {
      offset_ = start + declared * header_.palette_entry;
      if (offset_ > size_) Refuse("premature end of data");
    } else {
      offset_ = PixelOffset(start);
    }
    const uint64_t fits = (offset_ - start) / header_.palette_entry;
    colours_ = static_cast<uint32_t>(std::min({declared, most, fits}));
    if (colours_ == 0 && header_.width != 0 && header_.height != 0) {
      Refuse("no room for the palette before the pixel data");
    }
    for (uint32_t i = 0; i < colours_; ++i) {
      const uint8_t* entry = data_ + start + i * header_.palette_entry;
      palette_[i] = {entry[0], entry[1], entry[2], 255};
    }
  }

  void ReadMasks() {
    const uint32_t compression = header_.compression;
    uint64_t headers_end = FileHeaderSize + header_.size;
    if (compression == Rgb) {
      masks_ = header_.bits == 16 ? Masks555 : header_.bits == 24 ? Masks24 : Masks32;
    } else {
      const bool alpha_mask = header_.size >= 56 || compression == AlphaBitFields;
      const std::size_t count = alpha_mask ? 4 : 3;
      headers_end = std::max<uint64_t>(headers_end, MasksOffset + 4 * count);
      if (size_ < headers_end) Refuse("premature end of data");
      masks_ = {};
      for (std::size_t i = 0; i < count; ++i)
        masks_[i] = GetLE32(data_ + MasksOffset + 4 * i);
      if (masks_ == Masks{}) {
        masks_ = header_.bits == 16 ? Masks555 : header_.bits == 24 ? Masks24 : Masks32;
      } else if (!alpha_mask && header_.bits == 32 && masks_ == Masks24) {
        masks_[3] = 0xFF000000;  // the fourth byte, as the library's own reader takes it
      }
      CheckMasks();
    }
    offset_ = PixelOffset(headers_end);
  }

  void CheckMasks() const {
    static const char* const names[] = {"red", "green", "blue", "alpha"};
    for (std::size_t i = 0; i < 4; ++i) {
      const uint32_t mask = masks_[i];
      if (mask == 0) continue;
      const uint32_t field = mask >> std::countr_zero(mask);
      if ((field & (field + 1)) != 0) {
        Refuse(std::string(names[i]) + " mask " + Hex(mask) + " is not one run of bits");
      }
      if (header_.bits < 32 && (mask >> header_.bits) != 0) {
        Refuse(std::string(names[i]) + " mask " + Hex(mask) + " lies outside the " +
               std::to_string(header_.bits) + " bits of a pixel");
      }
    }
  }

  // The embedded ICC profile of a 124-byte header, checked against the file's end.
  void ReadProfile() {
    if (header_.size != V5HeaderSize) return;
    const uint8_t* info = data_ + FileHeaderSize;
    if (GetLE32(info + ColourSpaceAt) != EmbeddedProfile) return;
    const uint64_t at = FileHeaderSize + uint64_t{GetLE32(info + ProfileDataAt)};
    const uint64_t size = GetLE32(info + ProfileSizeAt);
    if (size == 0) return;  // none after all
    if (at > size_ || size > size_ - at) {
      context_.AddWarning(UnusableProfileWarning(
          context_.FileName(), "it lies outside the file (" + std::to_string(size) + " bytes at " +
                                   std::to_string(at) + " of " + std::to_string(size_) + ")"));
      return;
    }
    context_.SetIccProfile(std::vector<uint8_t>(data_ + at, data_ + at + size));
  }

  [[noreturn]] void RefuseIndex(uint32_t index) const {
    Refuse("palette index " + std::to_string(index) + " outside a palette of " +
           std::to_string(colours_) + (colours_ == 1 ? " colour" : " colours"));
  }

  // The row in the block of the file's row Row.
  uint8_t* BlockRow(uint8_t* bits, uint64_t row) const {
    const uint64_t line = header_.top_down ? row : static_cast<uint64_t>(header_.height) - 1 - row;
    return bits + line * static_cast<uint64_t>(header_.width) * 4;
  }

  void DecodeRows() {
    const auto width = static_cast<uint64_t>(header_.width);
    const auto height = static_cast<uint64_t>(header_.height);
    const uint64_t stride = (width * header_.bits + 31) / 32 * 4;
    // The last row's padding may be missing from the file.
    const uint64_t need =
        width == 0 || height == 0 ? 0 : (height - 1) * stride + (width * header_.bits + 7) / 8;
    if (need > size_ - offset_) {
      Refuse("premature end of data (the rows take " + std::to_string(need) + " bytes, " +
             std::to_string(size_ - offset_) + " follow the pixel data offset)");
    }
    uint8_t* bits = context_.Allocate(header_.width, header_.height);
    if (width == 0) return;
    for (uint64_t row = 0; row < height; ++row) {
      const uint8_t* source = data_ + offset_ + row * stride;
      uint8_t* out = BlockRow(bits, row);
      if (header_.bits <= 8) {
        PaletteRow(source, out, width);
      } else {
        MaskRow(source, out, width);
      }
    }
  }

  void PaletteRow(const uint8_t* source, uint8_t* out, uint64_t width) const {
    const uint32_t bits = header_.bits;
    const uint32_t per_byte = 8 / bits;
    const auto low = static_cast<uint32_t>((1u << bits) - 1);
    for (uint64_t x = 0; x < width; ++x) {
      const uint32_t shift = 8 - bits * static_cast<uint32_t>(x % per_byte + 1);
      const uint32_t index = (uint32_t{source[x / per_byte]} >> shift) & low;
      if (index >= colours_) RefuseIndex(index);
      std::memcpy(out + 4 * x, palette_[index].data(), 4);
    }
  }

  void MaskRow(const uint8_t* source, uint8_t* out, uint64_t width) const {
    const uint32_t bytes = header_.bits / 8;
    if (masks_ == Masks32 && bytes == 4) {
      std::memcpy(out, source, width * 4);
      return;
    }
    if (masks_ == Masks24 && bytes == 3) {
      for (uint64_t x = 0; x < width; ++x) {
        std::memcpy(out + 4 * x, source + 3 * x, 3);
        out[4 * x + 3] = 255;
      }
      return;
    }
    const Field red(masks_[0], 0), green(masks_[1], 0), blue(masks_[2], 0), alpha(masks_[3], 255);
    for (uint64_t x = 0; x < width; ++x) {
      const uint8_t* p = source + bytes * x;
      uint32_t pixel = 0;
      for (uint32_t k = 0; k < bytes; ++k)
        pixel |= uint32_t{p[k]} << (8 * k);
      out[4 * x] = blue.Of(pixel);
      out[4 * x + 1] = green.Of(pixel);
      out[4 * x + 2] = red.Of(pixel);
      out[4 * x + 3] = alpha.Of(pixel);
    }
  }

  // Walks the stream twice: once to refuse a broken stream or a bad index before the
  // block is asked for, then to decode it into the block, which is first filled with
  // palette entry 0 for the pixels the stream skips.
  void DecodeRle() {
    const auto width = static_cast<uint64_t>(header_.width);
    const auto height = static_cast<uint64_t>(header_.height);
    const bool rle4 = header_.compression == Rle4;
    const uint8_t* start = data_ + offset_;
    const uint8_t* end = data_ + size_;
    if (width == 0 || height == 0) {
      context_.Allocate(header_.width, header_.height);
      return;
    }
    uint32_t bad = 0;
    bool bad_found = false;
    const char* fault =
        WalkRle(start, end, width, height, rle4, [&](uint64_t, uint64_t, uint8_t i) {
          if (i >= colours_ && !bad_found) {
            bad = i;
            bad_found = true;
          }
        });
    if (fault != nullptr) Refuse(fault);
    if (bad_found) RefuseIndex(bad);
    uint8_t* bits = context_.Allocate(header_.width, header_.height);
    for (uint64_t i = 0; i < width * height; ++i)
      std::memcpy(bits + 4 * i, palette_[0].data(), 4);
    WalkRle(start, end, width, height, rle4, [&](uint64_t x, uint64_t row, uint8_t index) {
      std::memcpy(BlockRow(bits, row) + 4 * x, palette_[index].data(), 4);
    });
  }

  DecodeContext& context_;
  const uint8_t* data_;
  std::size_t size_;
  Header header_;
  uint64_t offset_ = 0;  // where the pixels begin
  uint32_t colours_ = 0;
  std::array<std::array<uint8_t, 4>, 256> palette_{};  // blue, green, red, alpha
  Masks masks_{};
};

}  // namespace

void DecodeBmp(DecodeContext& context, const uint8_t* data, std::size_t size) {
  BmpReader(context, data, size).Decode();
}

}  // namespace foot::formats
