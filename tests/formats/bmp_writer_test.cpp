// WriteImage's BMP files: a BITMAPV5HEADER with an alpha mask, rows bottom-up, read back
// byte for byte by this component's reader, by TFoot's own reader and by Pillow,
// ImageMagick and GraphicsMagick with their alpha, while TFoot::SaveToFile keeps writing
// its 40-byte header.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/image/foot_object.h"
#include "formats_test_support.h"
#include "test_support.h"

namespace foot::formats {
namespace {

using Bytes = std::vector<uint8_t>;

uint16_t ReadLE16(const Bytes& bytes, std::size_t offset) {
  return static_cast<uint16_t>(bytes[offset] | bytes[offset + 1] << 8);
}

// Every byte differs from its neighbours, alpha 0 included (with colour under it).
std::unique_ptr<TFoot> Picture(int32_t width, int32_t height) {
  Bytes pixels = test::CountingBytes(static_cast<std::size_t>(width) * height * 4, 7);
  for (std::size_t i = 3; i < pixels.size(); i += 12)
    pixels[i] = 0;
  return test::MakeImage(width, height, pixels);
}

TEST(BmpWrite, HeaderFields) {
  const auto image = Picture(3, 2);
  test::TempDir dir;
  const std::string name = dir.File("out.bmp");
  WriteImage(*image, name);
  const Bytes file = test::ReadFile(name);
  ASSERT_EQ(file.size(), 14u + 124u + 3 * 2 * 4);
  const struct {
    std::size_t offset;
    uint32_t value;
    const char* what;
  } fields32[] = {
      {2, 14 + 124 + 24, "bfSize"},
      {6, 0, "reserved"},
      {10, 14 + 124, "bfOffBits"},
      {14, 124, "bV5Size"},
      {18, 3, "bV5Width"},
      {22, 2, "bV5Height, positive: bottom-up"},
      {30, 3, "bV5Compression BI_BITFIELDS"},
      {34, 24, "bV5SizeImage"},
      {38, 2835, "bV5XPelsPerMeter"},
      {42, 2835, "bV5YPelsPerMeter"},
      {46, 0, "bV5ClrUsed"},
      {50, 0, "bV5ClrImportant"},
      {54, 0x00FF0000, "red mask"},
      {58, 0x0000FF00, "green mask"},
      {62, 0x000000FF, "blue mask"},
      {66, 0xFF000000, "alpha mask"},
      {70, 0x73524742, "bV5CSType LCS_sRGB"},
      {122, 4, "bV5Intent LCS_GM_IMAGES"},
      {126, 0, "bV5ProfileData"},
      {130, 0, "bV5ProfileSize"},
      {134, 0, "bV5Reserved"},
  };
  for (const auto& f : fields32)
    EXPECT_EQ(test::ReadLE32(file, f.offset), f.value) << f.what;
  EXPECT_EQ(file[0], 'B');
  EXPECT_EQ(file[1], 'M');
  EXPECT_EQ(ReadLE16(file, 26), 1) << "bV5Planes";
  EXPECT_EQ(ReadLE16(file, 28), 32) << "bV5BitCount";
  // The end points and gammas, unused with sRGB.
  EXPECT_EQ(Bytes(file.begin() + 74, file.begin() + 122), Bytes(48, 0));
  // The pixels as the image holds them, bottom row first.
  const Bytes bits = test::PixelsOf(*image);
  Bytes bottom_up(bits.begin() + 12, bits.end());
  bottom_up.insert(bottom_up.end(), bits.begin(), bits.begin() + 12);
  EXPECT_EQ(Bytes(file.begin() + 138, file.end()), bottom_up);
}

TEST(BmpWrite, ReadersGetEveryByteBack) {
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {5, 3}, {3, 7}, {64, 1}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    const auto image = Picture(width, height);
    test::TempDir dir;
    const std::string name = dir.File("out.bmp");
    WriteImage(*image, name);

    const auto read = ReadImage(name);
    EXPECT_EQ(read->Data->Width, width);
    EXPECT_EQ(read->Data->Height, height);
    EXPECT_EQ(test::PixelsOf(*read), test::PixelsOf(*image)) << "ReadImage";

    TFoot loaded;
    ASSERT_TRUE(loaded.LoadFromFile(name));
    EXPECT_EQ(loaded.Data->Width, width);
    EXPECT_EQ(loaded.Data->Height, height);
    EXPECT_EQ(test::PixelsOf(loaded), test::PixelsOf(*image)) << "TFoot::LoadFromFile";
  }
}

TEST(BmpWrite, EmptyPicturesAreWritten) {
  const std::pair<int32_t, int32_t> sizes[] = {{0, 0}, {4, 0}, {0, 4}};
  for (const auto& [width, height] : sizes) {
    SCOPED_TRACE(std::to_string(width) + " x " + std::to_string(height));
    TFoot image;
    image.SetSize(width, height, false);
    test::TempDir dir;
    const std::string name = dir.File("empty.bmp");
    WriteImage(image, name);
    const Bytes file = test::ReadFile(name);
    ASSERT_EQ(file.size(), 138u);
    EXPECT_EQ(test::ReadLE32(file, 18), static_cast<uint32_t>(width));
    EXPECT_EQ(test::ReadLE32(file, 22), static_cast<uint32_t>(height));
    EXPECT_EQ(test::ReadLE32(file, 34), 0u);
    const auto read = ReadImage(name);
    EXPECT_EQ(read->Data->Width, width);
    EXPECT_EQ(read->Data->Height, height);
  }
}

TEST(BmpWrite, SaveToFileKeepsTheShortHeader) {
  const auto image = Picture(2, 2);
  test::TempDir dir;
  const std::string name = dir.File("saved.bmp");
  ASSERT_TRUE(image->SaveToFile(name));
  const Bytes file = test::ReadFile(name);
  ASSERT_EQ(file.size(), 14u + 40u + 16u);
  EXPECT_EQ(test::ReadLE32(file, 14), 40u) << "biSize";
  EXPECT_EQ(test::ReadLE32(file, 30), 0u) << "biCompression BI_RGB";
}

// Other readers of the writer's files, each asked for RGBA bytes: Pillow without a
// conversion (its mode must be RGBA: a mode without alpha would be converted to opaque),
// ImageMagick and GraphicsMagick (which refuses a top-down 32-bit bit-field file).
TEST(BmpWrite, PillowImageMagickAndGraphicsMagickReadTheAlpha) {
  const auto image = Picture(7, 5);
  test::TempDir dir;
  const std::string name = dir.File("out.bmp");
  WriteImage(*image, name);
  test::ExpectOtherReadersRead(name, test::RgbaOf(*image),
                               test::PillowAsRgba | test::ImageMagick | test::GraphicsMagick);
}

}  // namespace
}  // namespace foot::formats
