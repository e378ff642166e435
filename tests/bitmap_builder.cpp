/*
 * Builds test inputs as byte vectors: BMP files of a chosen size, depth, row order, header length,
 * compression and colour masks, header-only BMPs, files of a 24-byte header of six 32-bit fields
 * followed by pixels, counting byte patterns, and TFoot images filled from given bytes. Every
 * number is written little-endian. The patch helpers overwrite a single field, so tests can break
 * one thing at a time. Recipes whose pixel count does not fit throw std::invalid_argument.
 */
#include "bitmap_builder.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <stdexcept>

namespace foot::test {

namespace {

// Little-endian: 0x01020304 is written as 04 03 02 01.
void Put32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

// The two headers, built in a fixed array (the longest information header is 124 bytes).
std::vector<uint8_t> Headers(int32_t width, int32_t file_height, uint16_t bits, uint32_t info_size,
                             uint32_t image_size) {
  // Zero-initialised, so the fields not written here, such as compression and resolution, stay 0.
  std::array<uint8_t, 14 + 124> h{};
  // Checked before anything is written, so the headers never run past the 138-byte array.
  if (info_size < 40 || info_size > 124) throw std::invalid_argument("Headers: info size");
  const uint32_t headers = 14 + info_size;
  h[0] = 'B';
  h[1] = 'M';
  // The file size is the headers plus the pixel bytes, and the pixel offset at byte 10 points
  // right after the headers.
  Put32(&h[2], headers + image_size);
  Put32(&h[10], headers);
  Put32(&h[14], info_size);
  Put32(&h[18], static_cast<uint32_t>(width));
  // A negative height is stored as its two's complement, which marks a top-down file.
  Put32(&h[22], static_cast<uint32_t>(file_height));
  Put16(&h[26], 1);
  Put16(&h[28], bits);
  Put32(&h[34], image_size);
  return std::vector<uint8_t>(h.begin(), h.begin() + headers);
}

}  // namespace

std::vector<uint8_t> BuildBmp(const BmpRecipe& layout) {
  const std::size_t row_bytes = static_cast<std::size_t>(layout.width) * (layout.bits / 8);
  // E.g. width 3 at 24 bits gives 9 bytes per row, padded to 12.
  const std::size_t padded = (row_bytes + 3) / 4 * 4;
  // The pixels are given as unpadded rows; the padding is added below.
  if (layout.pixels.size() != row_bytes * layout.height) {
    throw std::invalid_argument("BuildBmp: pixel count does not match the size");
  }
  std::vector<uint8_t> b =
      Headers(layout.width, layout.top_down ? -layout.height : layout.height, layout.bits,
              layout.info_size, static_cast<uint32_t>(padded * layout.height));
  Put32(&b[30], layout.compression);
  // Clearing the image-size field tests readers that must work the size out for themselves.
  if (!layout.image_size_field) Put32(&b[34], 0);
  // Masks past the information header's end lengthen the headers.
  const std::size_t masks_end = 54 + 4 * layout.masks.size();
  if (masks_end > b.size()) {
    b.resize(masks_end, 0);
    Put32(&b[10], static_cast<uint32_t>(masks_end));
    Put32(&b[2], static_cast<uint32_t>(masks_end + padded * layout.height));
  }
  for (std::size_t i = 0; i < layout.masks.size(); ++i)
    Put32(&b[54 + 4 * i], layout.masks[i]);
  for (int32_t i = 0; i < layout.height; ++i) {
    // Bottom-up files store the last picture row first.
    const int32_t row = layout.top_down ? i : layout.height - 1 - i;
    const auto* p = layout.pixels.data() + static_cast<std::size_t>(row) * row_bytes;
    b.insert(b.end(), p, p + row_bytes);
    const bool last = i == layout.height - 1;
    // Padding is 0xEE, so a reader that took padding for pixels would show it. drop_last_pad
    // leaves the file shorter than its headers declare.
    if (!(last && layout.drop_last_pad)) b.insert(b.end(), padded - row_bytes, 0xEE);
  }
  return b;
}

std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height, uint16_t bits, std::size_t tail) {
  // The image-size field is 0 and the tail bytes are zeros.
  std::vector<uint8_t> b = Headers(width, height, bits, 40, 0);
  b.resize(b.size() + tail, 0);
  return b;
}

std::vector<uint8_t> BuildFootFile(int32_t width, int32_t height, int32_t pixel_count,
                                   int32_t byte_size, int32_t line_size, uint32_t slot,
                                   const std::vector<uint8_t>& pixels) {
  std::array<uint8_t, 24> h{};
  Put32(&h[0], static_cast<uint32_t>(width));
  Put32(&h[4], static_cast<uint32_t>(height));
  Put32(&h[8], static_cast<uint32_t>(pixel_count));
  Put32(&h[12], static_cast<uint32_t>(byte_size));
  Put32(&h[16], static_cast<uint32_t>(line_size));
  Put32(&h[20], slot);
  std::vector<uint8_t> b(h.size() + pixels.size());
  std::copy(h.begin(), h.end(), b.begin());
  std::copy(pixels.begin(), pixels.end(), b.begin() + h.size());
  return b;
}

std::vector<uint8_t> CountingBytes(std::size_t count, uint8_t seed) {
  std::vector<uint8_t> b(count);
  for (std::size_t k = 0; k < count; ++k)
    b[k] = static_cast<uint8_t>(seed + k);
  return b;
}

std::vector<uint8_t> PixelsOf(const TFoot& image) {
  if (image.Data->Bits == nullptr) return {};
  return std::vector<uint8_t>(image.Data->Bits, image.Data->Bits + image.Data->ByteSize);
}

std::unique_ptr<TFoot> MakeImage(int32_t width, int32_t height,
                                 const std::vector<uint8_t>& pixels) {
  auto image = std::make_unique<TFoot>();
  image->SetSize(width, height, false);
  // Requires exactly ByteSize bytes; the copy is skipped when there are none, so a zero-size image
  // is never written.
  if (pixels.size() != static_cast<std::size_t>(image->Data->ByteSize)) {
    throw std::invalid_argument("MakeImage: pixel count does not match the size");
  }
  if (!pixels.empty()) std::memcpy(image->Data->Bits, pixels.data(), pixels.size());
  return image;
}

std::vector<uint8_t> WithOpaqueAlpha(const std::vector<uint8_t>& pixels24) {
  std::vector<uint8_t> out;
  // Widens three-byte pixels to four with alpha 255; one or two trailing bytes are dropped.
  for (std::size_t i = 0; i + 2 < pixels24.size(); i += 3) {
    out.insert(out.end(), {pixels24[i], pixels24[i + 1], pixels24[i + 2], 255});
  }
  return out;
}

void PatchLE16(std::vector<uint8_t>& bytes, std::size_t offset, uint16_t value) {
  // at() checks that the last byte to be written is in range, throwing std::out_of_range before
  // Put16 writes anything.
  Put16(&bytes.at(offset + 1) - 1, value);
}

void PatchLE32(std::vector<uint8_t>& bytes, std::size_t offset, uint32_t value) {
  Put32(&bytes.at(offset + 3) - 3, value);
}

std::vector<uint8_t> WithLE16(std::vector<uint8_t> bytes, std::size_t offset, uint16_t value) {
  PatchLE16(bytes, offset, value);
  return bytes;
}

std::vector<uint8_t> WithLE32(std::vector<uint8_t> bytes, std::size_t offset, uint32_t value) {
  PatchLE32(bytes, offset, value);
  return bytes;
}

uint32_t ReadLE32(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint32_t v = 0;
  // Reads from the highest byte down, so 04 03 02 01 gives 0x01020304.
  for (int i = 3; i >= 0; --i)
    v = v << 8 | bytes.at(offset + i);
  return v;
}

}  // namespace foot::test
