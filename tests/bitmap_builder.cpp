#include "bitmap_builder.h"

#include <cstring>
#include <stdexcept>

namespace foot::test {

namespace {

void Put32(std::vector<uint8_t>& b, std::size_t at, uint32_t v) {
  for (int i = 0; i < 4; ++i)
    b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void Put16(std::vector<uint8_t>& b, std::size_t at, uint16_t v) {
  b[at] = static_cast<uint8_t>(v);
  b[at + 1] = static_cast<uint8_t>(v >> 8);
}

std::vector<uint8_t> Headers(int32_t width, int32_t file_height, uint16_t bits, uint32_t info_size,
                             uint32_t image_size) {
  std::vector<uint8_t> b(14 + info_size, 0);
  b[0] = 'B';
  b[1] = 'M';
  Put32(b, 2, static_cast<uint32_t>(b.size()) + image_size);
  Put32(b, 10, static_cast<uint32_t>(b.size()));
  Put32(b, 14, info_size);
  Put32(b, 18, static_cast<uint32_t>(width));
  Put32(b, 22, static_cast<uint32_t>(file_height));
  Put16(b, 26, 1);
  Put16(b, 28, bits);
  Put32(b, 34, image_size);
  return b;
}

}  // namespace

std::vector<uint8_t> BuildBmp(const BmpSpec& spec) {
  const std::size_t row_bytes = static_cast<std::size_t>(spec.width) * (spec.bits / 8);
  const std::size_t padded = (row_bytes + 3) / 4 * 4;
  if (spec.pixels.size() != row_bytes * spec.height) {
    throw std::invalid_argument("BuildBmp: pixel count does not match the size");
  }
  std::vector<uint8_t> b =
      Headers(spec.width, spec.top_down ? -spec.height : spec.height, spec.bits, spec.info_size,
              static_cast<uint32_t>(padded * spec.height));
  for (int32_t i = 0; i < spec.height; ++i) {
    const int32_t row = spec.top_down ? i : spec.height - 1 - i;
    const auto* p = spec.pixels.data() + static_cast<std::size_t>(row) * row_bytes;
    b.insert(b.end(), p, p + row_bytes);
    const bool last = i == spec.height - 1;
    if (!(last && spec.drop_last_pad)) b.insert(b.end(), padded - row_bytes, 0xEE);
  }
  return b;
}

std::vector<uint8_t> BmpHeaderOnly(int32_t width, int32_t height, uint16_t bits, std::size_t tail) {
  std::vector<uint8_t> b = Headers(width, height, bits, 40, 0);
  b.resize(b.size() + tail, 0);
  return b;
}

std::vector<uint8_t> BuildFootFile(int32_t width, int32_t height, int32_t pixel_count,
                                   int32_t byte_size, int32_t line_size, uint32_t slot,
                                   const std::vector<uint8_t>& pixels) {
  std::vector<uint8_t> b(24, 0);
  Put32(b, 0, static_cast<uint32_t>(width));
  Put32(b, 4, static_cast<uint32_t>(height));
  Put32(b, 8, static_cast<uint32_t>(pixel_count));
  Put32(b, 12, static_cast<uint32_t>(byte_size));
  Put32(b, 16, static_cast<uint32_t>(line_size));
  Put32(b, 20, slot);
  b.insert(b.end(), pixels.begin(), pixels.end());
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
  if (pixels.size() != static_cast<std::size_t>(image->Data->ByteSize)) {
    throw std::invalid_argument("MakeImage: pixel count does not match the size");
  }
  if (!pixels.empty()) std::memcpy(image->Data->Bits, pixels.data(), pixels.size());
  return image;
}

std::vector<uint8_t> WithOpaqueAlpha(const std::vector<uint8_t>& pixels24) {
  std::vector<uint8_t> out;
  for (std::size_t i = 0; i + 2 < pixels24.size(); i += 3) {
    out.insert(out.end(), {pixels24[i], pixels24[i + 1], pixels24[i + 2], 255});
  }
  return out;
}

uint32_t ReadLE32(const std::vector<uint8_t>& bytes, std::size_t offset) {
  uint32_t v = 0;
  for (int i = 3; i >= 0; --i)
    v = v << 8 | bytes.at(offset + i);
  return v;
}

}  // namespace foot::test
