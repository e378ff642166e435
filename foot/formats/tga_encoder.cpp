// TGA files written as 32-bit blue-green-red-alpha, top row first, run-length encoded
// (image type 10) with packets that never cross a row, and the TGA 2.0 footer: the form
// every TGA reader takes. The pixels go out byte for byte, the colour under alpha 0 too.
#include <cstring>
#include <vector>

#include "foot/formats/encoders_p.h"
#include "foot/formats/format_errors_p.h"

namespace foot::formats {

namespace {

constexpr int32_t MaxSide = 65535;  // the header's sizes are 16-bit
constexpr int32_t MaxPacketPixels = 128;

// Encoded rows are handed to the stream in blocks of about this size.
constexpr std::size_t FlushBytes = std::size_t{1} << 20;

bool SamePixel(const uint8_t* row, int32_t a, int32_t b) {
  return std::memcmp(row + a * 4, row + b * 4, 4) == 0;
}

// One row as packets: a run of two or more equal pixels as a run packet (saving at least
// a byte over raw pixels), the rest as raw packets.
void EncodeRow(const uint8_t* row, int32_t width, std::vector<uint8_t>& out) {
  int32_t x = 0;
  while (x < width) {
    int32_t run = 1;
    while (x + run < width && run < MaxPacketPixels && SamePixel(row, x, x + run))
      ++run;
    if (run >= 2) {
      out.push_back(static_cast<uint8_t>(0x80 | (run - 1)));
      out.insert(out.end(), row + x * 4, row + x * 4 + 4);
      x += run;
      continue;
    }
    // Raw pixels up to the next pair of equal ones.
    int32_t end = x + 1;
    while (end < width && end - x < MaxPacketPixels &&
           !(end + 1 < width && SamePixel(row, end, end + 1)))
      ++end;
    out.push_back(static_cast<uint8_t>(end - x - 1));
    out.insert(out.end(), row + x * 4, row + end * 4);
    x = end;
  }
}

void Write(TAReplaceFileStream& stream, const std::vector<uint8_t>& bytes) {
  stream.WriteBuffer(bytes.data(), static_cast<int32_t>(bytes.size()));
}

}  // namespace

void EncodeTga(TAReplaceFileStream& stream, const PixelsOut& pixels,
               const WriteOptions& /*options*/, const std::string& file_name) {
  const int32_t width = pixels.width;
  const int32_t height = pixels.height;
  if (width > MaxSide || height > MaxSide) {
    RefuseWrite(file_name,
                "a TGA file's sides are at most 65535 pixels (" + SizeText(width, height) + ")");
  }
  std::vector<uint8_t> out = {
      0,   // no ID field
      0,   // no colour map
      10,  // run-length encoded true colour
      0,
      0,
      0,
      0,
      0,  // colour map: none
      0,
      0,
      0,
      0,  // x and y origin
      static_cast<uint8_t>(width),
      static_cast<uint8_t>(width >> 8),
      static_cast<uint8_t>(height),
      static_cast<uint8_t>(height >> 8),
      32,    // bits a pixel
      0x28,  // 8 attribute (alpha) bits, top row first, left to right
  };
  const std::size_t line = static_cast<std::size_t>(width) * 4;
  out.reserve(FlushBytes + line + line / MaxPacketPixels + 1);
  for (int32_t y = 0; y < height; ++y) {
    EncodeRow(pixels.bits + static_cast<std::size_t>(y) * line, width, out);
    if (out.size() >= FlushBytes) {
      Write(stream, out);
      out.clear();
    }
  }
  // The 2.0 footer: no extension area, no developer area.
  out.insert(out.end(), 8, 0);
  static constexpr char Signature[] = "TRUEVISION-XFILE.";
  out.insert(out.end(), Signature, Signature + sizeof Signature);
  Write(stream, out);
}

}  // namespace foot::formats
