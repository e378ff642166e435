// TGA files by our own small reader: colour-mapped (8-bit indexes into a map of 15, 16,
// 24 or 32-bit entries), true-colour (15, 16, 24, 32 bits) and grey (8 bits, or 16 with
// alpha) pictures, raw or run-length encoded, stored from any corner. Every field is
// checked against the file's bytes before it is used, and the file must hold enough data
// for the picture it claims before its block is asked for.
//
// Where readers disagree, the pixels are Pillow's: the top bit of a 16-bit pixel or map
// entry is not read as alpha, whatever the descriptor says (Pillow and stb_image show such
// files opaque; writers that declare the bit and leave it clear would otherwise give
// wholly transparent pictures), and the fourth byte of a 32-bit pixel is its alpha even
// where the descriptor gives no attribute bits (as Pillow and ImageMagick read it).
#include <array>
#include <cstring>
#include <string>

#include "foot/formats/decode_context_p.h"
#include "foot/formats/format_detection_p.h"

namespace foot::formats {

namespace {

constexpr std::size_t HeaderSize = 18;

// A TGA 2.0 file ends with the offsets of its extension and developer areas and this
// signature, '\0' included: 26 bytes in all.
constexpr std::size_t FooterSize = 26;
constexpr char FooterSignature[] = "TRUEVISION-XFILE.";
constexpr std::size_t FooterSignatureSize = sizeof FooterSignature;  // 18

// Image types, less the run-length bit (8).
constexpr uint8_t ColourMapped = 1;
constexpr uint8_t TrueColour = 2;
constexpr uint8_t Grey = 3;
constexpr uint8_t RleBit = 8;

// A run-length packet covers at most this many pixels.
constexpr uint64_t MaxPacketPixels = 128;

uint16_t Le16(const uint8_t* p) {
  return static_cast<uint16_t>(p[0] | p[1] << 8);
}

uint32_t Le32(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
         static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

// Bytes of a pixel or map entry of Bits bits: 15 bits take two.
std::size_t BytesOf(uint8_t bits) {
  return (std::size_t{bits} + 7) / 8;
}

struct Header {
  uint8_t id_length = 0;
  uint8_t map_type = 0;
  uint8_t image_type = 0;
  uint16_t map_first = 0;
  uint16_t map_length = 0;
  uint8_t map_entry_bits = 0;
  uint16_t width = 0;
  uint16_t height = 0;
  uint8_t depth = 0;
  uint8_t descriptor = 0;

  uint8_t Kind() const { return static_cast<uint8_t>(image_type & ~RleBit); }
  bool Rle() const { return (image_type & RleBit) != 0; }
  int AlphaBits() const { return descriptor & 0x0F; }
  bool RightToLeft() const { return (descriptor & 0x10) != 0; }
  bool TopDown() const { return (descriptor & 0x20) != 0; }
  // The colour map's bytes; a true-colour or grey picture may carry one, which is skipped.
  std::size_t MapBytes() const {
    return map_type == 1 ? std::size_t{map_length} * BytesOf(map_entry_bits) : 0;
  }
};

Header ParseHeader(const uint8_t* data) {
  Header h;
  h.id_length = data[0];
  h.map_type = data[1];
  h.image_type = data[2];
  h.map_first = Le16(data + 3);
  h.map_length = Le16(data + 5);
  h.map_entry_bits = data[7];
  // Bytes 8 to 11, the picture's place on a screen, are not used.
  h.width = Le16(data + 12);
  h.height = Le16(data + 14);
  h.depth = data[16];
  h.descriptor = data[17];
  return h;
}

std::string KindName(uint8_t kind) {
  switch (kind) {
    case ColourMapped:
      return "colour-mapped";
    case TrueColour:
      return "true colour";
    default:
      return "grey";
  }
}

bool DepthFits(uint8_t kind, uint8_t depth) {
  switch (kind) {
    case ColourMapped:
      return depth == 8 || depth == 16;
    case TrueColour:
      return depth == 15 || depth == 16 || depth == 24 || depth == 32;
    default:
      return depth == 8 || depth == 16;
  }
}

// Why the header is no TGA header, or empty when it holds together (see UnsupportedFault
// for the TGA files this reader does not read).
std::string HeaderFault(const Header& h) {
  if (h.map_type > 1) return "colour-map type " + std::to_string(h.map_type) + " is not 0 or 1";
  const uint8_t kind = h.Kind();
  if (kind < ColourMapped || kind > Grey) {
    return "image type " + std::to_string(h.image_type) + " is not 1, 2, 3, 9, 10 or 11";
  }
  if (h.map_type == 1) {
    const uint8_t bits = h.map_entry_bits;
    if (bits != 15 && bits != 16 && bits != 24 && bits != 32) {
      return "colour-map entries of " + std::to_string(bits) + " bits";
    }
  }
  if (kind == ColourMapped) {
    if (h.map_type != 1) return "a colour-mapped picture without a colour map";
    if (h.map_length == 0) return "an empty colour map";
  }
  if (!DepthFits(kind, h.depth)) {
    return std::to_string(h.depth) + "-bit pixels in a " + KindName(kind) + " picture";
  }
  if (h.width == 0 || h.height == 0) return "a picture of no pixels";
  if ((h.descriptor & 0xC0) == 0xC0) return "interleaving 3 is not 0, 1 or 2";
  if (h.AlphaBits() > h.depth) {
    return std::to_string(h.AlphaBits()) + " attribute bits in a pixel of " +
           std::to_string(h.depth) + " bits";
  }
  return {};
}

// Why this reader does not read a TGA file whose header holds together, or empty when it
// does: such a file is still taken for a TGA, so that the reason reaches the user.
std::string UnsupportedFault(const Header& h) {
  if (h.Kind() == ColourMapped && h.depth == 16)
    return "16-bit colour-map indexes are not supported";
  if ((h.descriptor & 0xC0) != 0) return "interleaved rows are not supported";
  return {};
}

// A 5-5-5 pixel, red in the high bits; the top bit is not read (see above).
void From555(const uint8_t* in, uint8_t* out) {
  const unsigned v = Le16(in);
  out[0] = static_cast<uint8_t>((v & 31) * 255 / 31);
  out[1] = static_cast<uint8_t>(((v >> 5) & 31) * 255 / 31);
  out[2] = static_cast<uint8_t>(((v >> 10) & 31) * 255 / 31);
  out[3] = 255;
}

// A true-colour pixel or map entry of Bits bits, as blue, green, red, alpha.
void FromTrueColour(uint8_t bits, const uint8_t* in, uint8_t* out) {
  switch (bits) {
    case 15:
    case 16:
      From555(in, out);
      break;
    case 24:
      std::memcpy(out, in, 3);
      out[3] = 255;
      break;
    default:
      std::memcpy(out, in, 4);
  }
}

// Turns one pixel of the file into blue, green, red, alpha.
class PixelReader {
 public:
  PixelReader(DecodeContext& context, const Header& header, const uint8_t* map)
      : context_(context), kind_(header.Kind()), depth_(header.depth) {
    if (kind_ != ColourMapped) return;
    // Only entries an 8-bit index can reach are kept.
    first_ = header.map_first;
    end_ = first_ + header.map_length;
    const std::size_t entry_bytes = BytesOf(header.map_entry_bits);
    for (uint32_t i = first_; i < end_ && i < 256; ++i) {
      FromTrueColour(header.map_entry_bits, map + (i - first_) * entry_bytes, &colours_[i * 4]);
    }
  }

  void operator()(const uint8_t* in, uint8_t* out) const {
    switch (kind_) {
      case ColourMapped: {
        const uint32_t index = in[0];
        if (index < first_ || index >= end_) RefuseIndex(index);
        std::memcpy(out, &colours_[index * 4], 4);
        break;
      }
      case TrueColour:
        FromTrueColour(depth_, in, out);
        break;
      default:
        out[0] = out[1] = out[2] = in[0];
        out[3] = depth_ == 16 ? in[1] : 255;
    }
  }

 private:
  [[noreturn]] void RefuseIndex(uint32_t index) const {
    const std::string map = first_ == 0 ? "a map of " + std::to_string(end_) + " colours"
                                        : "a map of colours " + std::to_string(first_) + " to " +
                                              std::to_string(end_ - 1);
    context_.Refuse("colour-map index " + std::to_string(index) + " outside " + map);
  }

  DecodeContext& context_;
  uint8_t kind_;
  uint8_t depth_;
  // The map's entries [first_, end_), blue, green, red, alpha, at their indexes.
  uint32_t first_ = 0;
  uint32_t end_ = 0;
  std::array<uint8_t, 256 * 4> colours_{};
};

// Where each pixel goes, in the file's order: rows from the top or the bottom, each from
// the left or the right.
class PixelPlacer {
 public:
  PixelPlacer(uint8_t* bits, const Header& h)
      : bits_(bits),
        width_(h.width),
        height_(h.height),
        top_down_(h.TopDown()),
        right_to_left_(h.RightToLeft()),
        left_(uint64_t{h.width} * h.height) {}

  // Pixels not placed yet.
  uint64_t Left() const { return left_; }

  // The place of the next pixel; only while Left() > 0.
  uint8_t* Next() {
    if (x_ == width_) {
      x_ = 0;
      ++y_;
    }
    const std::size_t row = top_down_ ? y_ : height_ - 1 - y_;
    const std::size_t column = right_to_left_ ? width_ - 1 - x_ : x_;
    ++x_;
    --left_;
    return bits_ + (row * width_ + column) * 4;
  }

 private:
  uint8_t* bits_;
  std::size_t width_;
  std::size_t height_;
  bool top_down_;
  bool right_to_left_;
  uint64_t left_;
  std::size_t x_ = 0;
  std::size_t y_ = 0;
};

// Run-length packets: a byte whose high bit marks a run of one pixel repeated, whose low
// 7 bits give the count less one; then that one pixel, or that many raw pixels. Packets
// may run on from one row to the next, but not past the picture.
void ReadRle(DecodeContext& context, const PixelReader& read, PixelPlacer& place,
             std::size_t pixel_bytes, const uint8_t* data, std::size_t size, std::size_t at) {
  while (place.Left() > 0) {
    if (at == size) context.Refuse("premature end of data");
    const uint8_t packet = data[at++];
    const uint64_t count = (packet & 0x7Fu) + 1;
    if (count > place.Left()) context.Refuse("RLE run past the end of the picture");
    if ((packet & 0x80) != 0) {
      if (size - at < pixel_bytes) context.Refuse("premature end of data");
      uint8_t pixel[4];
      read(data + at, pixel);
      at += pixel_bytes;
      for (uint64_t i = 0; i < count; ++i)
        std::memcpy(place.Next(), pixel, 4);
    } else {
      if ((size - at) / pixel_bytes < count) context.Refuse("premature end of data");
      for (uint64_t i = 0; i < count; ++i, at += pixel_bytes)
        read(data + at, place.Next());
    }
  }
}

std::string OriginName(const Header& h) {
  return std::string(h.TopDown() ? "top" : "bottom") + (h.RightToLeft() ? "-right" : "-left");
}

}  // namespace

void DecodeTga(DecodeContext& context, const uint8_t* data, std::size_t size) {
  if (size < HeaderSize) context.Refuse("premature end of data");
  const Header header = ParseHeader(data);
  if (const std::string fault = HeaderFault(header); !fault.empty()) context.Refuse(fault);
  if (const std::string fault = UnsupportedFault(header); !fault.empty()) context.Refuse(fault);
  context.AddText("image_type", KindName(header.Kind()) + (header.Rle() ? " RLE" : ""));
  context.AddNumber("bit_depth", header.depth);
  context.AddText("origin", OriginName(header));
  context.AddNumber("alpha_bits", header.AlphaBits());
  // Alpha as this reader takes it (above): a 32-bit pixel or map entry, or grey with alpha.
  context.SetHasAlpha(header.Kind() == ColourMapped
                          ? header.map_entry_bits == 32
                          : header.depth == (header.Kind() == TrueColour ? 32 : 16));
  context.CheckSize(header.width, header.height);

  // The ID field, then the colour map, then the pixels.
  std::size_t at = HeaderSize + header.id_length;
  if (size < at || size - at < header.MapBytes()) context.Refuse("premature end of data");
  const PixelReader read(context, header, data + at);
  at += header.MapBytes();

  // A file too short for the picture it claims is refused before its block is made: raw
  // pixels take their bytes each, run-length packets at least a byte and a pixel per 128.
  const uint64_t pixels = uint64_t{header.width} * header.height;
  const std::size_t pixel_bytes = BytesOf(header.depth);
  const uint64_t least = header.Rle()
                             ? (pixels + MaxPacketPixels - 1) / MaxPacketPixels * (1 + pixel_bytes)
                             : pixels * pixel_bytes;
  if (size - at < least) context.Refuse("premature end of data");

  PixelPlacer place(context.Allocate(header.width, header.height), header);
  if (header.Rle()) {
    ReadRle(context, read, place, pixel_bytes, data, size, at);
  } else {
    for (; place.Left() > 0; at += pixel_bytes)
      read(data + at, place.Next());
  }
  // What follows the pixels (the 2.0 extension and developer areas and footer) is not
  // used.
}

bool LooksLikeTga(const FileHead& head) {
  static_assert(FileHead::FirstSize >= HeaderSize && FileHead::LastSize == FooterSize);
  if (head.first_size < HeaderSize) return false;
  const Header header = ParseHeader(head.first);
  if (!HeaderFault(header).empty()) return false;
  const uint64_t size = head.length;
  const uint64_t start = HeaderSize + header.id_length;
  if (size < start || size - start < header.MapBytes()) return false;
  // The 2.0 footer, where there is one, must point inside the file, before itself.
  if (size >= HeaderSize + FooterSize && head.last_size == FooterSize &&
      std::memcmp(head.last + FooterSize - FooterSignatureSize, FooterSignature,
                  FooterSignatureSize) == 0) {
    const uint64_t footer = size - FooterSize;
    for (const uint32_t offset : {Le32(head.last), Le32(head.last + 4)}) {
      if (offset != 0 && (offset < HeaderSize || offset >= footer)) return false;
    }
  }
  return true;
}

}  // namespace foot::formats
