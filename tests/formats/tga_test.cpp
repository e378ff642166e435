// TGA files: every image type, depth and corner order read to the right pixels, hostile
// headers and data refused (the large ones before the block is asked for), content
// detection strict enough to leave other files alone, and the writer's files read back
// byte for byte, by this reader and by Pillow and ImageMagick.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "foot/formats.h"
#include "foot/formats/decode_context_p.h"
#include "foot/formats/format_detection_p.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "formats_test_support.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;

// A TGA file: the header's fields, then the ID field, colour map, pixel data and tail.
struct Tga {
  // Each field defaults to a 1 x 1, 24-bit, uncompressed true-colour picture stored from its
  // bottom-left corner, with no colour map. The cases change only the fields they need, through
  // designated initialisers, and those must name the fields in this declaration order.
  uint8_t map_type = 0;
  uint8_t image_type = 2;
  uint16_t map_first = 0;
  uint16_t map_length = 0;
  // Bits per colour-map entry. File() writes it as given and never checks it against map_length or
  // map's size, so cases can build maps that do not agree with their headers.
  uint8_t map_bits = 0;
  uint16_t width = 1;
  uint16_t height = 1;
  uint8_t depth = 24;
  // Judging by the cases: the low four bits count the alpha bits, 0x10 stores each row right to
  // left, 0x20 stores the top row first, and 0x40 and 0x80 give the interleaving (0xC0 is
  // interleaving 3).
  uint8_t descriptor = 0;
  // These four parts are appended raw, in this order. id's size becomes the header's first byte,
  // cut to 8 bits.
  Bytes id = {};
  Bytes map = {};
  Bytes data = {};
  Bytes tail = {};

  Bytes File() const {
    // The 18-byte header. The 16-bit fields go low byte first, and the four zero bytes are the
    // image's x and y origin.
    Bytes f = {static_cast<uint8_t>(id.size()),
               map_type,
               image_type,
               static_cast<uint8_t>(map_first),
               static_cast<uint8_t>(map_first >> 8),
               static_cast<uint8_t>(map_length),
               static_cast<uint8_t>(map_length >> 8),
               map_bits,
               0,
               0,
               0,
               0,
               static_cast<uint8_t>(width),
               static_cast<uint8_t>(width >> 8),
               static_cast<uint8_t>(height),
               static_cast<uint8_t>(height >> 8),
               depth,
               descriptor};
    for (const Bytes* part : {&id, &map, &data, &tail})
      f.insert(f.end(), part->begin(), part->end());
    return f;
  }
};

// The TGA 2.0 footer with no extension or developer area.
Bytes Footer() {
  // Built byte by byte: GCC 12 at -O2 misjudges an insert of the string's bytes.
  Bytes footer(8, 0);
  // The footer is 8 zero bytes (extension and developer offsets), this 17-character signature and
  // one zero byte: 26 bytes. That is the 26 the writer and detection tests count back from the end
  // of the file.
  for (const char c : std::string_view("TRUEVISION-XFILE."))
    footer.push_back(static_cast<uint8_t>(c));
  footer.push_back(0);
  return footer;
}

// A 16-bit pixel or map entry, low byte first.
Bytes Le16(std::initializer_list<unsigned> values) {
  // For example, Le16({0x7FFF}) gives FF 7F.
  Bytes out;
  for (const unsigned v : values) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
  }
  return out;
}

Bytes Repeat(std::size_t count, const Bytes& bytes) {
  // Repeat(20, {0xFF, 1, 2, 3}) gives 80 bytes: twenty RLE run packets of 128 pixels each.
  Bytes out;
  for (std::size_t i = 0; i < count; ++i)
    out.insert(out.end(), bytes.begin(), bytes.end());
  return out;
}

// Result of Decode: the temporary file's name for building expected messages, the decoded image,
// the pixel block, how many times the block was asked for, and the refusal message.
struct Decoded {
  std::string name;  // the file's name
  DecodedImage image;
  Bytes bits;
  int allocations = 0;
  std::string refusal;  // empty when the file was read
};

Decoded Decode(const Bytes& file) {
  // The temporary directory lives only inside this call, so name is kept just for comparing with
  // messages.
  test::TempDir dir;
  const std::string name = dir.File("picture.tga");
  test::WriteFile(name, file);
  Decoded out;
  out.name = name;
  try {
    // DecodeImage detects the format first, so a file that fails TGA detection never reaches the
    // TGA reader by this path.
    out.image = DecodeImage(name, [&](int32_t width, int32_t height) {
      ++out.allocations;
      // The size is multiplied in size_t so large sides cannot overflow int. The block is filled
      // with 0xA5 so any pixel the decoder leaves unwritten breaks the byte comparison.
      out.bits.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0xA5);
      return out.bits.data();
    });
  } catch (const Exception& e) {
    // Only the library's Exception is caught. Anything else escapes and fails the test.
    out.refusal = e.Message;
  }
  return out;
}

// What DecodeTga itself says of a file, through a context of its own (the files whose
// header does not hold together never reach it through DecodeImage).
std::string DecodeTgaRefusal(const Bytes& file) {
  // Calls DecodeTga directly, skipping detection, so headers that detection rejects still show the
  // reader's own reason. It returns an empty string when the file decodes.
  Bytes block;
  const PixelBlockFor allocate = [&](int32_t width, int32_t height) {
    block.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4, 0);
    return block.data();
  };
  // The context names the file "x.tga", which is why the expected messages below quote that name.
  DecodeContext context("x.tga", ImageFormat::Tga, DefaultMaxPixels, allocate);
  try {
    DecodeTga(context, file.data(), file.size());
  } catch (const Exception& e) {
    return e.Message;
  }
  return "";
}

struct ReadCase {
  const char* name;
  Tga tga;
  int32_t width;
  int32_t height;
  // The bytes are blue, green, red, alpha, as the file stores colour. Pictures without alpha bits
  // get alpha 255.
  Bytes bgra;  // top row first
};

// Pixels of the tables, as the file holds them: a, b, c, d in a 2 x 2 picture stored from
// its bottom-left corner (c, d, a, b in the file) and so on.
const std::vector<ReadCase>& ReadCases() {
  // Worked examples: in the 2 x 2 bottom-left case the file's first row (1..6) is the bottom one,
  // so the output starts 7, 8, 9. In the 5-5-5 case blue 6, green 5 and red 4 times 255 / 31 give
  // 49, 41 and 32, the fraction dropped. The RLE header 0x83 is a run of 0x03 + 1 = 4 pixels, and
  // 0x03 a raw packet of 4. Map index 3 with map_first 2 picks the second entry.
  static const std::vector<ReadCase> cases = {
      {"24-bit from the bottom-left corner",
       {.width = 2, .height = 2, .data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
       2,
       2,
       {7, 8, 9, 255, 10, 11, 12, 255, 1, 2, 3, 255, 4, 5, 6, 255}},
      {"24-bit from the top-right corner",
       {.width = 2,
        .height = 2,
        .descriptor = 0x30,
        .data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
       2,
       2,
       {4, 5, 6, 255, 1, 2, 3, 255, 10, 11, 12, 255, 7, 8, 9, 255}},
      {"24-bit from the bottom-right corner",
       {.width = 2,
        .height = 2,
        .descriptor = 0x10,
        .data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
       2,
       2,
       {10, 11, 12, 255, 7, 8, 9, 255, 4, 5, 6, 255, 1, 2, 3, 255}},
      {"32-bit with alpha, the colour under alpha 0 kept",
       {.width = 2, .depth = 32, .descriptor = 0x28, .data = {1, 2, 3, 0, 4, 5, 6, 128}},
       2,
       1,
       {1, 2, 3, 0, 4, 5, 6, 128}},
      {"32-bit without attribute bits: the fourth byte is still alpha",
       {.depth = 32, .descriptor = 0x20, .data = {9, 8, 7, 6}},
       1,
       1,
       {9, 8, 7, 6}},
      {"16-bit 5-5-5 scaled by 255 / 31, the top bit not alpha",
       {.width = 3,
        .depth = 16,
        .descriptor = 0x21,
        .data = Le16({0x8000 | 4 << 10 | 5 << 5 | 6, 0x7FFF, 0x0000})},
       3,
       1,
       {49, 41, 32, 255, 255, 255, 255, 255, 0, 0, 0, 255}},
      {"15-bit",
       {.depth = 15, .descriptor = 0x20, .data = Le16({31 << 10 | 1 << 5 | 2})},
       1,
       1,
       {16, 8, 255, 255}},
      {"8-bit grey",
       {.image_type = 3, .width = 3, .depth = 8, .descriptor = 0x20, .data = {0, 128, 255}},
       3,
       1,
       {0, 0, 0, 255, 128, 128, 128, 255, 255, 255, 255, 255}},
      {"16-bit grey and alpha",
       {.image_type = 3, .width = 2, .depth = 16, .descriptor = 0x28, .data = {10, 20, 30, 0}},
       2,
       1,
       {10, 10, 10, 20, 30, 30, 30, 0}},
      {"colour-mapped, 24-bit entries from index 2",
       {.map_type = 1,
        .image_type = 1,
        .map_first = 2,
        .map_length = 2,
        .map_bits = 24,
        .width = 2,
        .depth = 8,
        .descriptor = 0x20,
        .map = {1, 2, 3, 5, 6, 7},
        .data = {3, 2}},
       2,
       1,
       {5, 6, 7, 255, 1, 2, 3, 255}},
      {"colour-mapped, 32-bit entries with alpha",
       {.map_type = 1,
        .image_type = 1,
        .map_length = 2,
        .map_bits = 32,
        .width = 2,
        .depth = 8,
        .descriptor = 0x28,
        .map = {1, 2, 3, 4, 5, 6, 7, 0},
        .data = {1, 0}},
       2,
       1,
       {5, 6, 7, 0, 1, 2, 3, 4}},
      {"colour-mapped, 16-bit entries",
       {.map_type = 1,
        .image_type = 1,
        .map_length = 2,
        .map_bits = 16,
        .width = 2,
        .depth = 8,
        .descriptor = 0x20,
        .map = Le16({0x8000 | 31 << 10, 31}),
        .data = {0, 1}},
       2,
       1,
       {0, 0, 255, 255, 255, 0, 0, 255}},
      {"colour-mapped, 15-bit entries",
       {.map_type = 1,
        .image_type = 1,
        .map_length = 1,
        .map_bits = 15,
        .depth = 8,
        .map = Le16({31 << 5}),
        .data = {0}},
       1,
       1,
       {0, 255, 0, 255}},
      {"the ID field and a true-colour picture's colour map skipped",
       {.map_type = 1,
        .map_length = 2,
        .map_bits = 24,
        .descriptor = 0x20,
        .id = {'a', 'b', 'c'},
        .map = {90, 91, 92, 93, 94, 95},
        .data = {1, 2, 3}},
       1,
       1,
       {1, 2, 3, 255}},
      {"RLE packets across row ends",
       // In a 3 x 3 picture from the top: 4 raw pixels, a run of 4, 1 raw pixel.
       {.image_type = 10,
        .width = 3,
        .height = 3,
        .descriptor = 0x20,
        .data = {0x03, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 0x83, 5, 5, 5, 0x00, 6, 6, 6}},
       3,
       3,
       {1, 1,   1, 255, 2, 2,   2, 255, 3, 3,   3, 255, 4, 4,   4, 255, 5, 5,
        5, 255, 5, 5,   5, 255, 5, 5,   5, 255, 5, 5,   5, 255, 6, 6,   6, 255}},
      {"RLE colour-mapped from the bottom",
       {.map_type = 1,
        .image_type = 9,
        .map_length = 2,
        .map_bits = 24,
        .width = 2,
        .height = 2,
        .depth = 8,
        .map = {10, 20, 30, 40, 50, 60},
        .data = {0x81, 1, 0x01, 0, 1}},
       2,
       2,
       {10, 20, 30, 255, 40, 50, 60, 255, 40, 50, 60, 255, 40, 50, 60, 255}},
      {"RLE grey and alpha",
       {.image_type = 11, .width = 3, .depth = 16, .descriptor = 0x28, .data = {0x82, 7, 0}},
       3,
       1,
       {7, 7, 7, 0, 7, 7, 7, 0, 7, 7, 7, 0}},
      {"RLE 16-bit",
       {.image_type = 10, .width = 2, .depth = 16, .descriptor = 0x20, .data = {0x81, 0x1F, 0x00}},
       2,
       1,
       {255, 0, 0, 255, 255, 0, 0, 255}},
      {"RLE 32-bit with the 2.0 footer",
       {.image_type = 10,
        .width = 2,
        .depth = 32,
        .descriptor = 0x28,
        .data = {0x81, 1, 2, 3, 4},
        .tail = Footer()},
       2,
       1,
       {1, 2, 3, 4, 1, 2, 3, 4}},
  };
  // The table is built once and shared by every test that asks for it.
  return cases;
}

// Every case must also pass content detection and ask for its pixel block exactly once.
TEST(TgaRead, EveryTypeDepthAndCorner) {
  for (const ReadCase& c : ReadCases()) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.tga.File();
    EXPECT_TRUE(LooksLikeTga(file.data(), file.size()));
    const Decoded d = Decode(file);
    ASSERT_EQ(d.refusal, "");
    EXPECT_EQ(d.image.format, ImageFormat::Tga);
    EXPECT_EQ(d.image.width, c.width);
    EXPECT_EQ(d.image.height, c.height);
    EXPECT_EQ(d.allocations, 1);
    EXPECT_EQ(d.bits, c.bgra);
  }
}

std::string FactsText(const DecodedImage& image) {
  // Facts are joined in their order as name=value; with a semicolon after each, so the expected
  // strings also fix the order of the facts.
  std::string text;
  for (const ImageFact& fact : image.facts)
    text += fact.name + "=" + fact.value + ";";
  return text;
}

// The three descriptors 0x28, 0x10 and 0 give the origins top-left (with 8 alpha bits),
// bottom-right and bottom-left.
TEST(TgaRead, Facts) {
  const std::vector<std::pair<Tga, std::string>> cases = {
      {{.depth = 32, .descriptor = 0x28, .data = {1, 2, 3, 4}},
       "image_type=true colour;bit_depth=32;origin=top-left;alpha_bits=8;"},
      {{.image_type = 11, .depth = 8, .descriptor = 0x10, .data = {0x80, 9}},
       "image_type=grey RLE;bit_depth=8;origin=bottom-right;alpha_bits=0;"},
      {{.map_type = 1,
        .image_type = 9,
        .map_length = 1,
        .map_bits = 24,
        .depth = 8,
        .map = {1, 2, 3},
        .data = {0x80, 0}},
       "image_type=colour-mapped RLE;bit_depth=8;origin=bottom-left;alpha_bits=0;"},
  };
  for (const auto& [tga, facts] : cases) {
    const Decoded d = Decode(tga.File());
    ASSERT_EQ(d.refusal, "");
    EXPECT_EQ(FactsText(d.image), facts);
  }
}

struct RefusedCase {
  const char* name;
  Bytes file;
  const char* reason;
  // allocates false: refused before the block is asked for.
  bool allocates;  // false: refused before the block is asked for
};

TEST(TgaRead, HostileDataRefused) {
  // Four 24-bit entries, so the valid indexes are 0 to 3.
  const Bytes map4 = {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3};
  // 65535 x 65535 is about 4.3 billion pixels, far over the default limit. In the last three cases
  // the block exists before the bad index or packet is reached, because those faults can only be
  // found while decoding.
  const std::vector<RefusedCase> cases = {
      {"65535 x 65535 in a small file",
       Tga{.width = 65535, .height = 65535, .data = Bytes(64, 0)}.File(),
       "65535 x 65535 is more than the limit", false},
      {"16384 x 16384 in a few RLE packets",
       Tga{.image_type = 10, .width = 16384, .height = 16384, .data = Repeat(20, {0xFF, 1, 2, 3})}
           .File(),
       "premature end of data", false},
      {"4000 x 4000 raw with one row of data",
       Tga{.width = 4000, .height = 4000, .data = Bytes(4000 * 3, 7)}.File(),
       "premature end of data", false},
      {"raw pixels a byte short", Tga{.width = 3, .height = 2, .data = Bytes(17, 7)}.File(),
       "premature end of data", false},
      {"RLE data ending inside a raw packet",
       Tga{.image_type = 10, .width = 4, .data = {0x03, 1, 2, 3, 4, 5, 6, 7}}.File(),
       "premature end of data", true},
      {"RLE data ending before the picture is full",
       Tga{.image_type = 10, .width = 4, .data = {0x81, 1, 2, 3}}.File(), "premature end of data",
       true},
      {"an RLE run past the picture",
       Tga{.image_type = 10, .width = 2, .data = {0x82, 1, 2, 3}}.File(),
       "RLE run past the end of the picture", true},
      {"an RLE raw packet past the picture",
       Tga{.image_type = 10,
           .width = 2,
           .height = 2,
           .data = {0x81, 1, 2, 3, 0x02, 1, 2, 3, 4, 5, 6, 7, 8, 9}}
           .File(),
       "RLE run past the end of the picture", true},
      {"a colour-map index past the map",
       Tga{.map_type = 1,
           .image_type = 1,
           .map_length = 4,
           .map_bits = 24,
           .width = 2,
           .depth = 8,
           .map = map4,
           .data = {3, 7}}
           .File(),
       "colour-map index 7 outside a map of 4 colours", true},
      {"a colour-map index below the map's first entry",
       Tga{.map_type = 1,
           .image_type = 1,
           .map_first = 2,
           .map_length = 2,
           .map_bits = 24,
           .depth = 8,
           .map = {1, 2, 3, 4, 5, 6},
           .data = {1}}
           .File(),
       "colour-map index 1 outside a map of colours 2 to 3", true},
      {"an RLE run of a colour-map index past the map",
       Tga{.map_type = 1,
           .image_type = 9,
           .map_length = 4,
           .map_bits = 24,
           .width = 3,
           .depth = 8,
           .map = map4,
           .data = {0x82, 4}}
           .File(),
       "colour-map index 4 outside a map of 4 colours", true},
  };
  for (const RefusedCase& c : cases) {
    SCOPED_TRACE(c.name);
    const Decoded d = Decode(c.file);
    // Reasons are matched as substrings, so each case names only the part of the message it
    // depends on, plus the format's tag.
    EXPECT_NE(d.refusal.find(": TGA: "), std::string::npos) << d.refusal;
    EXPECT_NE(d.refusal.find(c.reason), std::string::npos) << d.refusal;
    EXPECT_EQ(d.allocations, c.allocates ? 1 : 0);
  }
}

// Each header contradicts itself. Detection must reject it, DecodeTga must give the exact reason,
// and through DecodeImage the file counts as no known format.
TEST(TgaRead, HeadersThatDoNotHoldTogether) {
  const std::vector<std::pair<Tga, std::string>> cases = {
      {{.map_type = 2, .data = {1, 2, 3}}, "colour-map type 2 is not 0 or 1"},
      {{.image_type = 0}, "image type 0 is not 1, 2, 3, 9, 10 or 11"},
      {{.image_type = 4, .data = {1, 2, 3}}, "image type 4 is not 1, 2, 3, 9, 10 or 11"},
      {{.image_type = 32, .data = {1, 2, 3}}, "image type 32 is not 1, 2, 3, 9, 10 or 11"},
      {{.image_type = 1, .depth = 8, .data = {0}}, "a colour-mapped picture without a colour map"},
      {{.map_type = 1, .image_type = 9, .map_bits = 24, .depth = 8, .data = {0x80, 0}},
       "an empty colour map"},
      {{.map_type = 1,
        .image_type = 1,
        .map_length = 1,
        .map_bits = 8,
        .depth = 8,
        .map = {1},
        .data = {0}},
       "colour-map entries of 8 bits"},
      {{.map_type = 1, .map_length = 1, .map_bits = 12, .map = {1, 2}, .data = {1, 2, 3}},
       "colour-map entries of 12 bits"},
      {{.map_type = 1,
        .image_type = 1,
        .map_length = 1,
        .map_bits = 24,
        .depth = 15,
        .map = {1, 2, 3},
        .data = {0, 0}},
       "15-bit pixels in a colour-mapped picture"},
      {{.depth = 8, .data = {1}}, "8-bit pixels in a true colour picture"},
      {{.image_type = 3, .data = {1, 2, 3}}, "24-bit pixels in a grey picture"},
      {{.width = 0}, "a picture of no pixels"},
      {{.height = 0}, "a picture of no pixels"},
      {{.descriptor = 0xC0, .data = {1, 2, 3}}, "interleaving 3 is not 0, 1 or 2"},
      {{.image_type = 3, .depth = 8, .descriptor = 0x09, .data = {1}},
       "9 attribute bits in a pixel of 8 bits"},
  };
  for (const auto& [tga, reason] : cases) {
    SCOPED_TRACE(reason);
    const Bytes file = tga.File();
    // With no data, the default header is image type 0, which detection must still reject.
    EXPECT_FALSE(LooksLikeTga(file.data(), file.size()));
    EXPECT_EQ(DecodeTgaRefusal(file), "Cannot read \"x.tga\": TGA: " + reason + ".");
    // Through DecodeImage the file is no picture at all.
    EXPECT_NE(Decode(file).refusal.find("not a picture this library reads"), std::string::npos);
  }
}

// TGA files of a kind this reader does not read are still TGA files: the reader refuses
// them with its reason, not as files of no known format.
TEST(TgaRead, UnsupportedVariantsRefusedWithTheReason) {
  // Unlike the cases above, these files pass detection. The reader refuses them with its own
  // reason and asks for no block. Descriptors 0x40 and 0x80 mean interleavings 1 and 2.
  const std::vector<std::pair<Tga, std::string>> cases = {
      {{.map_type = 1,
        .image_type = 1,
        .map_length = 2,
        .map_bits = 24,
        .depth = 16,
        .map = {1, 2, 3, 4, 5, 6},
        .data = {1, 0}},
       "16-bit colour-map indexes are not supported"},
      {{.map_type = 1,
        .image_type = 9,
        .map_length = 2,
        .map_bits = 24,
        .depth = 16,
        .map = {1, 2, 3, 4, 5, 6},
        .data = {0x80, 1, 0}},
       "16-bit colour-map indexes are not supported"},
      {{.height = 2, .descriptor = 0x40, .data = {1, 2, 3, 4, 5, 6}},
       "interleaved rows are not supported"},
      {{.height = 4, .descriptor = 0x80, .data = Bytes(12, 7)},
       "interleaved rows are not supported"},
  };
  for (const auto& [tga, reason] : cases) {
    SCOPED_TRACE(reason);
    const Decoded d = Decode(tga.File());
    EXPECT_EQ(d.refusal, "Cannot read \"" + d.name + "\": TGA: " + reason + ".");
    EXPECT_EQ(d.allocations, 0);
  }
}

TEST(TgaRead, ColourMapCutShort) {
  // Four 24-bit entries need 12 map bytes, but only 6 are given and there is no pixel data at all.
  Tga tga{.map_type = 1,
          .image_type = 1,
          .map_length = 4,
          .map_bits = 24,
          .depth = 8,
          .map = {1, 2, 3, 4, 5, 6}};
  const Bytes file = tga.File();
  EXPECT_FALSE(LooksLikeTga(file.data(), file.size()));
  EXPECT_EQ(DecodeTgaRefusal(file), "Cannot read \"x.tga\": TGA: premature end of data.");
  // A 40-byte ID cut at 30 bytes leaves the 18-byte header and only 12 bytes of the ID, so the
  // reader runs out of data inside the ID field itself.
  tga.id = Bytes(40, 'i');
  tga.map = {};
  const Bytes id_only = tga.File();
  EXPECT_EQ(DecodeTgaRefusal(Bytes(id_only.begin(), id_only.begin() + 30)),
            "Cannot read \"x.tga\": TGA: premature end of data.");
}

// A string literal's bytes, zero bytes inside it included.
template <std::size_t N>
std::string Raw(const char (&text)[N]) {
  // Giving the length keeps any zero bytes inside the literal, and N - 1 drops the literal's
  // closing zero.
  return std::string(text, N - 1);
}

TEST(TgaDetect, OtherFilesAreNotTga) {
  const std::vector<std::string> others = {
      "Plain text, nothing more: twenty or thirty bytes of it and a line end.\n",
      Raw("%PDF-1.7\n%\xE2\xE3\xCF\xD3\n1 0 obj\n<< /Type /Catalog >>\nendobj\n"),
      Raw("ID3\x04\x00\x00\x00\x00\x01\x00TIT2\x00\x00\x00\x05\x00\x00\x03song"),
      Raw("\xFF\xFB\x90\x64\x00\x0F\xF0\x00\x00\x69\x00\x00\x00\x08\x00\x00\x0D\x20"
          "\x00\x00\x01\x00\x00\x01\xA4\x00\x00\x00\x20\x00\x00\x34"),
      Raw("PK\x03\x04\x14\x00\x00\x00\x08\x00\x00\x00!\x00\x12\x34\x56\x78\x00\x00"),
  };
  for (const std::string& text : others) {
    const auto* data = reinterpret_cast<const uint8_t*>(text.data());
    EXPECT_FALSE(LooksLikeTga(data, text.size())) << text;
  }
  // Random bytes: the header's fields agree by chance about once in a hundred million.
  std::mt19937 random(20240521);
  // 20000 buffers of 64 random bytes, none of which may pass detection.
  int taken = 0;
  Bytes bytes(64);
  for (int i = 0; i < 20000; ++i) {
    for (uint8_t& b : bytes)
      b = static_cast<uint8_t>(random());
    taken += LooksLikeTga(bytes.data(), bytes.size()) ? 1 : 0;
  }
  EXPECT_EQ(taken, 0);
}

TEST(TgaDetect, TheFooterMustPointInsideTheFile) {
  Tga tga{.data = {1, 2, 3}, .tail = Footer()};
  Bytes file = tga.File();
  EXPECT_TRUE(LooksLikeTga(file.data(), file.size()));
  // The extension offset starts 26 bytes from the end, and the developer offset 4 bytes after it.
  // Each is tested in turn.
  const std::size_t offsets = file.size() - 26;
  for (const std::size_t at : {offsets, offsets + 4}) {
    for (const uint8_t high : {uint8_t{0}, uint8_t{1}}) {
      Bytes changed = file;
      // An offset of 18 is the pixels'; 18 + 2^24 is past the end.
      changed[at] = 18;
      // The offset is read as 32 bits low byte first, so byte 3 is its highest. Setting it to 1
      // adds 2^24, and detection must then refuse the file.
      changed[at + 3] = high;
      EXPECT_EQ(LooksLikeTga(changed.data(), changed.size()), high == 0) << at;
    }
  }
}

// A TGA whose ID field makes its first 24 bytes look like a ".f" header whose line size is
// four times its width (its other fields and the file's length do not agree): the ID
// length d / 4 for d-bit pixels, and the ID's first bytes four times the image type.
TEST(TgaDetect, AnIdFieldThatLooksLikeAFootHeaderIsStillTga) {
  const struct {
    const char* name;
    Tga tga;
    Bytes bgra;
  } cases[] = {
      {"24-bit",
       {.depth = 24, .id = {8, 0, 'a', 'b', 'c', 'd'}, .data = {1, 2, 3}},
       {1, 2, 3, 255}},
      {"16-bit", {.depth = 16, .id = {8, 0, 'a', 'b'}, .data = Le16({31})}, {255, 0, 0, 255}},
      {"32-bit", {.depth = 32, .id = {8, 0, 1, 2, 3, 4, 5, 6}, .data = {1, 2, 3, 4}}, {1, 2, 3, 4}},
      {"8-bit grey",
       {.image_type = 3, .width = 4, .depth = 8, .id = {12, 0}, .data = {9, 8, 7, 6}},
       {9, 9, 9, 255, 8, 8, 8, 255, 7, 7, 7, 255, 6, 6, 6, 255}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes file = c.tga.File();
    ASSERT_GE(file.size(), 24u);
    // memcpy reads these in the host's byte order. On a little-endian host the 24-bit case gives
    // width 6 + 2 * 65536 = 131078 and line size 24 + 8 * 65536 = 524312, exactly four times the
    // width.
    int32_t width = 0;
    int32_t line_size = 0;
    std::memcpy(&width, file.data(), 4);
    std::memcpy(&line_size, file.data() + 16, 4);
    ASSERT_EQ(int64_t{width} * 4, line_size) << "the header does not look like a \".f\" header";
    // Despite the look-alike header, the file must still decode as TGA with the expected pixels.
    const Decoded d = Decode(file);
    EXPECT_EQ(d.refusal, "");
    EXPECT_EQ(d.image.format, ImageFormat::Tga);
    EXPECT_EQ(d.bits, c.bgra);
  }
}

// A picture with runs longer than a packet, raw spans longer than a packet, pairs, and
// colours under alpha 0.
std::unique_ptr<TFoot> TestPicture(int32_t width, int32_t height) {
  auto image = std::make_unique<TFoot>();
  image->SetSize(width, height, false);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      uint8_t* p = image->PixelPtr(x, y);
      // Bands of 150 along x + 7y cycle through three kinds. In band 0 v is 0, giving runs longer
      // than one 128-pixel packet. In band 1 v = x, so each pixel differs and makes raw spans. In
      // band 2 v = x / 2, giving pairs.
      const int32_t band = (x + y * 7) / 150 % 3;
      const int32_t v = band == 0 ? 0 : band == 1 ? x : x / 2;
      p[0] = static_cast<uint8_t>(v + y);
      p[1] = static_cast<uint8_t>(v * 3);
      p[2] = static_cast<uint8_t>(y * 40);
      // Alpha is 0 wherever v is a multiple of 5, including all of band 0, whose colour bytes are
      // still non-zero. This tests that colour under alpha 0 survives the round trip.
      p[3] = static_cast<uint8_t>(v % 5 == 0 ? 0 : v * 11);
    }
  }
  return image;
}

// Walks the packets of a file this writer made: none may run past a row's end.
void ExpectPacketsWithinRows(const Bytes& file, int32_t width, int32_t height) {
  // The walk starts right after the header because the writer's files have no ID field or colour
  // map. Each pixel is 4 bytes.
  std::size_t at = 18;
  for (int32_t y = 0; y < height; ++y) {
    int32_t x = 0;
    while (x < width) {
      ASSERT_LT(at, file.size());
      const uint8_t packet = file[at++];
      const int32_t count = (packet & 0x7F) + 1;
      x += count;
      ASSERT_LE(x, width) << "row " << y;
      // A run packet holds one pixel whatever its count, and a raw packet holds count pixels.
      at += (packet & 0x80) != 0 ? 4 : 4 * static_cast<std::size_t>(count);
    }
  }
  // The packets must end exactly where the 26-byte footer begins.
  EXPECT_EQ(at, file.size() - 26);
}

TEST(TgaWrite, RoundTripEveryByte) {
  // 300 spans several 128-pixel packets, 129 is one pixel over a packet, and 2 x 130 puts many
  // short rows after one another.
  const std::vector<std::pair<int32_t, int32_t>> sizes = {{1, 1}, {300, 5}, {129, 2}, {2, 130}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const auto image = TestPicture(width, height);
    test::TempDir dir;
    const std::string name = dir.File("out.tga");
    WriteImage(*image, name);
    const Bytes file = test::ReadFile(name);
    ASSERT_GE(file.size(), 18u + 26u);
    // Header bytes 2, 16 and 17 are the image type, the pixel depth and the descriptor.
    EXPECT_EQ(file[2], 10);  // RLE true colour
    EXPECT_EQ(file[16], 32);
    EXPECT_EQ(file[17], 0x28);  // 8 alpha bits, top row first
    EXPECT_EQ(Bytes(file.end() - 26, file.end()), Footer());
    ExpectPacketsWithinRows(file, width, height);
    const auto back = ReadImage(name);
    ASSERT_EQ(back->Data->Width, width);
    ASSERT_EQ(back->Data->Height, height);
    // The whole pixel buffer is compared byte for byte, alpha and colour under alpha 0 included.
    EXPECT_EQ(std::memcmp(back->Data->Bits, image->Data->Bits,
                          static_cast<std::size_t>(image->Data->ByteSize)),
              0);
  }
}

TEST(TgaWrite, RunsAreCompact) {
  auto image = std::make_unique<TFoot>();
  image->SetSize(300, 2, false);
  // Every byte is 0x5A, so each row is a single colour and must be written as runs only.
  std::memset(image->Data->Bits, 0x5A, static_cast<std::size_t>(image->Data->ByteSize));
  test::TempDir dir;
  const std::string name = dir.File("flat.tga");
  WriteImage(*image, name);
  // Each row: runs of 128, 128 and 44 pixels, 5 bytes each.
  EXPECT_EQ(std::filesystem::file_size(name), 18u + 2 * 3 * 5 + 26u);
}

TEST(TgaWrite, SideOver65535Refused) {
  auto image = std::make_unique<TFoot>();
  // The header keeps each side in 16 bits, so 65536 cannot be written.
  image->SetSize(65536, 1, false);
  test::TempDir dir;
  const std::string name = dir.File("wide.tga");
  try {
    WriteImage(*image, name);
    ADD_FAILURE() << "written";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Cannot write \"" + name +
                             "\": a TGA file's sides are at most 65535 pixels (65536 x 1).");
  }
  // A refused write must leave no file behind in the directory, not even a partly written one.
  EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string>{});
}

// Other readers of the writer's files: each prints the picture as RGBA bytes.
TEST(TgaWrite, PillowAndImageMagickReadWhatWasWritten) {
  // At 300 wide, the other readers also meet rows made of several packets and runs longer than one
  // packet.
  const auto image = TestPicture(300, 4);
  test::TempDir dir;
  const std::string name = dir.File("out.tga");
  WriteImage(*image, name);
  test::ExpectOtherReadersRead(name, test::RgbaOf(*image), test::Pillow | test::ImageMagick);
}

}  // namespace
}  // namespace foot::formats
