/*
 * Exercises the BMP reader and writer through TFoot's LoadFromFile and SaveToFile, using files
 * written into the fixture's directory from BuildBmp and BmpHeaderOnly. The header and layout
 * helpers are checked directly. Loading is then covered over every row order, depth, header
 * length, padding and mask layout, followed by the exact bytes of a saved file and round trips
 * through the .bmp and .f formats. Refused files must raise the library's Exception with a fixed
 * message, location and log entry, and must leave the image a fresh empty record. Loads of one
 * name share a record unless FootManager's ReloadShared is set, and Expand24To32 is checked on its
 * own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap_builder.h"
#include "foot/image/codec/bmp_format_p.h"
#include "foot/image/codec/expand_24_to_32.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "foot/support/file_stream.h"
#include "foot/support/path_routines.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;
using test::AlphaMask;
using test::BlueMask;
using test::BmpRecipe;
using test::BuildBmp;
using test::GreenMask;
using test::PixelsOf;
using test::RedMask;
using test::WithLE32;
using test::WithOpaqueAlpha;

// Fields of the two headers.
constexpr std::size_t OffBits = 10;
// The information header starts at 14, after the file header, and biCompression sits 16 bytes into
// it.
constexpr std::size_t Compression = 30;

// Two rows of three 24-bit pixels, top row first.
const std::vector<uint8_t> Picture24 = {1,  2,  3,  4,  5,  6,  7,  8,  9,
                                        11, 12, 13, 14, 15, 16, 17, 18, 19};

// Gives each test the fixture's directory dir_ for its files.
class BmpTest : public test::ImageFileTest {};

// AbsHeight returns 64 bits, so INT32_MIN's magnitude of 2^31 fits, and a negative height means
// top-down rows.
TEST(BmpFormat, HeightWithoutItsSignAndRowOrder) {
  struct Case {
    int32_t bi_height;
    int64_t rows;
    bool top_down;
  };
  const Case cases[] = {{0, 0, false},
                        {3, 3, false},
                        {-3, 3, true},
                        {INT32_MAX, INT32_MAX, false},
                        {INT32_MIN, int64_t{1} << 31, true}};
  for (const Case& c : cases) {
    BmpHeaders headers;
    headers.biHeight = c.bi_height;
    EXPECT_EQ(headers.AbsHeight(), c.rows) << c.bi_height;
    EXPECT_EQ(headers.TopDown(), c.top_down) << c.bi_height;
  }
  // FileRowBytes adds the pad to the row bytes, 9 + 3 = 12. PictureRow reverses the row index for
  // bottom-up files, so file row 0 of 3 is picture row 2.
  BmpLayout layout;
  layout.Height = 3;
  layout.RowBytes = 9;
  layout.Pad = 3;
  EXPECT_EQ(layout.FileRowBytes(), 12u);
  EXPECT_EQ(layout.PictureRow(0), 2u);  // bottom-up: the file's first row is the lowest
  EXPECT_EQ(layout.PictureRow(2), 0u);
  layout.TopDown = true;
  EXPECT_EQ(layout.PictureRow(0), 0u);
  EXPECT_EQ(layout.PictureRow(2), 2u);
}

TEST_F(BmpTest, LoadsEachRowOrderDepthAndHeaderLength) {
  // Six 4-byte pixels numbered from 100. zero_alpha sets every alpha byte to 0 to show that a
  // 32-bit file's alpha is kept as read rather than made opaque.
  const std::vector<uint8_t> picture32 = test::CountingBytes(24, 100);
  std::vector<uint8_t> zero_alpha = test::CountingBytes(24, 1);
  for (std::size_t i = 3; i < zero_alpha.size(); i += 4)
    zero_alpha[i] = 0;
  // Positional recipes give width, height, top_down, bits, pixels, info_size, drop_last_pad,
  // compression and masks in that order. 24-bit files load with alpha 255 added.
  const struct {
    const char* what;
    BmpRecipe layout;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"24-bit bottom-up", {3, 2, false, 24, Picture24}, WithOpaqueAlpha(Picture24)},
      {"24-bit top-down", {3, 2, true, 24, Picture24}, WithOpaqueAlpha(Picture24)},
      {"32-bit keeps alpha", {3, 2, false, 32, picture32}, picture32},
      {"32-bit alpha 0", {3, 2, true, 32, zero_alpha}, zero_alpha},
      {"108-byte header", {3, 2, false, 24, Picture24, 108}, WithOpaqueAlpha(Picture24)},
      {"124-byte header", {3, 2, true, 32, picture32, 124}, picture32},
      {"last padding missing", {3, 2, false, 24, Picture24, 40, true}, WithOpaqueAlpha(Picture24)},
      {"108-byte header, 32-bit top-down", {3, 2, true, 32, picture32, 108}, picture32},
      {"bit fields after a 40-byte header",
       {3, 2, false, 32, picture32, 40, false, test::BiBitFields, {RedMask, GreenMask, BlueMask}},
       picture32},
      {"bit fields in a 108-byte header, top-down",
       {.width = 3,
        .height = 2,
        .top_down = true,
        .bits = 32,
        .pixels = picture32,
        .info_size = 108,
        .compression = test::BiBitFields,
        .masks = {RedMask, GreenMask, BlueMask, AlphaMask}},
       picture32},
      {"bit fields with alpha mask 0",
       {.width = 3,
        .height = 2,
        .bits = 32,
        .pixels = picture32,
        .info_size = 124,
        .compression = test::BiBitFields,
        .masks = {RedMask, GreenMask, BlueMask, 0}},
       picture32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string file = dir_.File("p.bmp");
    test::WriteFile(file, BuildBmp(c.layout));
    TFoot image;
    ASSERT_TRUE(image.LoadFromFile(file));
    ExpectPicture(image, 3, 2, c.pixels);
    // The image's name is the complete path of the file, not the name as given.
    EXPECT_EQ(image.Data->Name, CompletePath(file));
  }
}

// Widths 1 to 9 cover every padding; each row's pixels must land in its own row.
TEST_F(BmpTest, AwkwardWidthsInBothRowOrders) {
  // A 24-bit row of w pixels needs (4 - 3w mod 4) mod 4 padding bytes, so widths 1 to 4 already
  // reach pads 1, 2, 3 and 0. 32-bit rows never pad.
  for (int32_t w = 1; w <= 9; ++w) {
    for (int32_t h = 1; h <= 3; ++h) {
      for (bool top_down : {false, true}) {
        for (uint16_t bits : {uint16_t{24}, uint16_t{32}}) {
          SCOPED_TRACE(testing::Message() << w << "x" << h << " " << bits << " " << top_down);
          const auto pixels = test::CountingBytes(static_cast<std::size_t>(w * h * bits / 8), 7);
          const std::string file = dir_.File("w.bmp");
          test::WriteFile(file, BuildBmp({w, h, top_down, bits, pixels}));
          TFoot image;
          ASSERT_TRUE(image.LoadFromFile(file));
          EXPECT_EQ(PixelsOf(image), bits == 24 ? WithOpaqueAlpha(pixels) : pixels);
        }
      }
    }
  }
}

TEST_F(BmpTest, ZeroSizedFilesGiveEmptyImages) {
  // These files carry no pixel bytes. Loading one replaces the 1 x 1 image with no block, keeps
  // the width, and keeps the height without its sign, so -5 gives 5.
  const struct { int32_t w, h; } cases[] = {{0, 2}, {3, 0}, {0, 0}, {0, -5}};
  for (const auto& c : cases) {
    const std::string file = dir_.File("z.bmp");
    test::WriteFile(file, test::BmpHeaderOnly(c.w, c.h, 24, 0));  // no pixel bytes at all
    auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
    EXPECT_TRUE(image->LoadFromFile(file)) << c.w << "x" << c.h;
    EXPECT_EQ(image->Data->Bits, nullptr);
    EXPECT_EQ(image->Data->Width, c.w);
    EXPECT_EQ(image->Data->Height, c.h < 0 ? -c.h : c.h);
    EXPECT_EQ(image->Data->ByteSize, 0);
  }
}

// Only the last extension counts, matched without regard to case. A name the reader does not take
// makes the load return false without throwing, leaving the record and its pixels as they were.
TEST_F(BmpTest, ExtensionDecides) {
  const auto bytes = BuildBmp({3, 2, false, 24, Picture24});
  const struct {
    const char* name;
    bool loads;
  } cases[] = {{"a.BMP", true},  {"b.Bmp", true},  {"c.bmp.bak", false},
               {"noext", false}, {"e.png", false}, {"f.bmpx", false}};
  for (const auto& c : cases) {
    const std::string file = dir_.File(c.name);
    test::WriteFile(file, bytes);
    auto image = test::MakeImage(1, 1, {9, 9, 9, 9});
    TFootData* before = image->Data;
    EXPECT_EQ(image->LoadFromFile(file), c.loads) << c.name;
    if (!c.loads) {
      EXPECT_EQ(image->Data, before) << c.name;
      EXPECT_EQ(PixelsOf(*image), (std::vector<uint8_t>{9, 9, 9, 9}));
    }
  }
}

// Loading a missing name or a folder returns false, and a save with an unknown extension fails
// without creating the file.
TEST_F(BmpTest, MissingNamesAndUnknownExtensionsCreateNoFile) {
  TFoot image;
  TFootData* before = image.Data;
  EXPECT_FALSE(image.LoadFromFile(dir_.File("none.bmp")));
  EXPECT_FALSE(image.LoadFromFile(dir_.Path().string()));  // a folder
  EXPECT_EQ(image.Data, before);
  EXPECT_FALSE(fs::exists(dir_.File("none.bmp")));
  EXPECT_FALSE(image.SaveToFile(dir_.File("out.png")));
  EXPECT_FALSE(fs::exists(dir_.File("out.png")));
}

// The image is saved as 32 bits with a negative height, so the 16 pixel bytes follow the 54 header
// bytes in memory order with no padding: 54 + 16 = 70.
TEST_F(BmpTest, SavesTopDown32BitAndLoadsItBack) {
  const auto pixels = test::CountingBytes(16, 200);
  auto image = test::MakeImage(2, 2, pixels);
  const std::string file = dir_.File("two.bmp");
  ASSERT_TRUE(image->SaveToFile(file));
  const auto bytes = test::ReadFile(file);
  ASSERT_EQ(bytes.size(), 70u);
  EXPECT_EQ(bytes[0], 'B');
  EXPECT_EQ(bytes[1], 'M');
  EXPECT_EQ(test::ReadLE32(bytes, 2), 70u);   // bfSize
  EXPECT_EQ(test::ReadLE32(bytes, 10), 54u);  // bfOffBits
  EXPECT_EQ(test::ReadLE32(bytes, 14), 40u);  // biSize
  EXPECT_EQ(test::ReadLE32(bytes, 18), 2u);
  EXPECT_EQ(static_cast<int32_t>(test::ReadLE32(bytes, 22)), -2);
  // Planes (1) is the low 16 bits and depth (32) the high 16 bits of this read.
  EXPECT_EQ(test::ReadLE32(bytes, 26), 1u | 32u << 16);  // planes, depth
  EXPECT_EQ(test::ReadLE32(bytes, 30), 0u);              // BI_RGB
  EXPECT_EQ(test::ReadLE32(bytes, 34), 16u);             // biSizeImage
  // The last four 32-bit fields of the 40-byte information header, at 38 to 50, are written as 0.
  for (std::size_t at = 38; at < 54; at += 4)
    EXPECT_EQ(test::ReadLE32(bytes, at), 0u);
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + 54, bytes.end()), pixels);
  TFoot back;
  ASSERT_TRUE(back.LoadFromFile(file));
  EXPECT_EQ(PixelsOf(back), pixels);
}

TEST_F(BmpTest, RoundTripsAwkwardSizesThroughBothFormats) {
  // 301 x 301 gives rows of 1204 bytes and a block of 362,404 bytes, while 0 x 4 has no pixels;
  // both formats must keep every size field.
  const struct { int32_t w, h; } sizes[] = {{1, 7}, {7, 1}, {3, 2}, {301, 301}, {0, 4}};
  for (const auto& s : sizes) {
    for (const char* ext : {".bmp", ".f"}) {
      SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << ext);
      const auto pixels = test::CountingBytes(static_cast<std::size_t>(s.w * s.h * 4), 3);
      auto image = test::MakeImage(s.w, s.h, pixels);
      const std::string file = dir_.File(std::string("r") + ext);
      ASSERT_TRUE(image->SaveToFile(file));
      TFoot back;
      ASSERT_TRUE(back.LoadFromFile(file));
      EXPECT_EQ(back.Data->Width, s.w);
      EXPECT_EQ(back.Data->Height, s.h);
      EXPECT_EQ(back.Data->PixelCount, s.w * s.h);
      EXPECT_EQ(back.Data->LineSize, s.w * 4);
      EXPECT_EQ(PixelsOf(back), pixels);
    }
  }
}

// Saving replaces the whole file, so the 5000 old bytes shrink to the new 70.
TEST_F(BmpTest, SavingOverALongerFileLeavesTheNewLength) {
  const std::string file = dir_.File("long.bmp");
  test::WriteFile(file, std::vector<uint8_t>(5000, 0x77));
  auto image = test::MakeImage(2, 2, test::CountingBytes(16, 0));
  ASSERT_TRUE(image->SaveToFile(file));
  EXPECT_EQ(fs::file_size(file), 70u);
}

// A target inside a missing folder makes the save throw. The log entry carries the stream's
// message, its create location, the system's text and the replacing stream's name.
TEST_F(BmpTest, SavingIntoAMissingFolderRaisesTheStreamError) {
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  const std::string file = dir_.File("Output\\foot.bmp");
  EXPECT_THROW(image->SaveToFile(file), Exception);
  EXPECT_EQ(test::TakeLog(),
            StreamEntry("Cannot create stream for file \"" + file + "\".", "TAFileStream.Create",
                        "No such file or directory", "TAReplaceFileStream"));
}

TEST_F(BmpTest, RefusesWhatItCannotRepresent) {
  const auto picture32 = test::CountingBytes(24, 100);
  // Builds a 32-bit 3 x 2 bottom-up file with the given header length, compression and masks.
  const auto bits32 = [&](uint32_t info_size, uint32_t compression, std::vector<uint32_t> masks) {
    return BuildBmp({3, 2, false, 32, picture32, info_size, false, compression, std::move(masks)});
  };
  // Size cases: 65536 x 8192 x 4 = 2^31 bytes, one past 31 bits, and INT32_MAX 4-byte pixels
  // overflow a single line even with no rows. 20000 x 20000 x 4 = 1.6e9 bytes fits, but that file
  // holds only 54 + 46 = 100 bytes. Offset cases: three masks after a 40-byte header fill bytes 54
  // to 65, so 65 falls inside them. 14 + 108 - 1 = 121 is a 108-byte header's last byte. A
  // header-only file ends at 54, so 55 is past it even with no rows.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    std::string reason;
  } cases[] = {
      {"8 bits", test::BmpHeaderOnly(2, 2, 8, 64), "depth of 8 bits not supported"},
      {"16 bits", test::BmpHeaderOnly(2, 2, 16, 64), "depth of 16 bits not supported"},
      {"1 bit", test::BmpHeaderOnly(2, 2, 1, 64), "depth of 1 bits not supported"},
      {"48 bits", test::BmpHeaderOnly(2, 2, 48, 64), "depth of 48 bits not supported"},
      {"0 bits", test::BmpHeaderOnly(2, 2, 0, 64), "depth of 0 bits not supported"},
      {"negative width", test::BmpHeaderOnly(-3, 2, 24, 64), "negative width"},
      {"smallest height", test::BmpHeaderOnly(2, INT32_MIN, 24, 64), "height out of range"},
      {"byte count past 31 bits", test::BmpHeaderOnly(65536, 8192, 32, 64), "image too large"},
      {"line past 31 bits", test::BmpHeaderOnly(INT32_MAX, 0, 32, 0), "image too large"},
      // Found by fuzzing: the byte count of two sizes near 2^31 overflowed 64 bits.
      {"sizes near 2^31", test::BmpHeaderOnly(0x76730005, 0x60300006, 32, 64), "image too large"},
      {"largest sizes", test::BmpHeaderOnly(INT32_MAX, INT32_MAX, 24, 64), "image too large"},
      {"100 bytes claiming gigabytes", test::BmpHeaderOnly(20000, -20000, 32, 46),
       "file shorter than its header declares"},
      {"one byte short",
       [] {
         // drop_last_pad already leaves out the last row's padding, so popping one more byte cuts
         // into the pixels.
         auto b = BuildBmp({3, 2, false, 24, Picture24, 40, true});
         b.pop_back();
         return b;
       }(),
       "file shorter than its header declares"},
      {"offset 0", WithLE32(BuildBmp({3, 2, false, 24, Picture24}), OffBits, 0),
       "pixel offset inside the headers"},
      {"offset inside a 124-byte header",
       WithLE32(BuildBmp({3, 2, false, 24, Picture24, 124}), OffBits, 54),
       "pixel offset inside the headers"},
      {"offset on a 108-byte header's last byte",
       WithLE32(BuildBmp({3, 2, true, 32, picture32, 108}), OffBits, 14 + 108 - 1),
       "pixel offset inside the headers"},
      {"offset inside the masks after a 40-byte header",
       WithLE32(bits32(40, test::BiBitFields, {RedMask, GreenMask, BlueMask}), OffBits, 65),
       "pixel offset inside the headers"},
      {"offset past the end",
       WithLE32(BuildBmp({3, 2, false, 24, Picture24}), OffBits, 0xFFFFFF00u),
       "pixel offset past the end of the file"},
      {"offset one past the end, no rows", WithLE32(test::BmpHeaderOnly(0, 2, 24, 0), OffBits, 55),
       "pixel offset past the end of the file"},
      {"RLE8", WithLE32(test::BmpHeaderOnly(2, 2, 8, 64), Compression, test::BiRle8),
       "compression 1 not supported"},
      {"RLE4", WithLE32(test::BmpHeaderOnly(2, 2, 4, 64), Compression, test::BiRle4),
       "compression 2 not supported"},
      {"JPEG", WithLE32(test::BmpHeaderOnly(2, 2, 0, 64), Compression, test::BiJpeg),
       "compression 4 not supported"},
      {"PNG", WithLE32(test::BmpHeaderOnly(2, 2, 0, 64), Compression, test::BiPng),
       "compression 5 not supported"},
      {"RLE8 claimed by a 24-bit file",
       WithLE32(BuildBmp({3, 2, false, 24, Picture24}), Compression, test::BiRle8),
       "compression 1 not supported"},
      {"alpha bit fields",
       bits32(40, test::BiAlphaBitFields, {RedMask, GreenMask, BlueMask, AlphaMask}),
       "compression 6 not supported"},
      {"bit fields, red and blue swapped",
       bits32(124, test::BiBitFields, {BlueMask, GreenMask, RedMask, AlphaMask}),
       "bit-field masks not supported"},
      {"bit fields after a 40-byte header, red and green swapped",
       bits32(40, test::BiBitFields, {GreenMask, RedMask, BlueMask}),
       "bit-field masks not supported"},
      {"bit fields, alpha of one bit",
       bits32(108, test::BiBitFields, {RedMask, GreenMask, BlueMask, 0x80000000u}),
       "bit-field masks not supported"},
      {"bit fields on 24 bits",
       BuildBmp({.width = 3,
                 .height = 2,
                 .pixels = Picture24,
                 .compression = test::BiBitFields,
                 .masks = {RedMask, GreenMask, BlueMask}}),
       "bit fields not valid for 24 bits"},
  };
  // Each load must fail with the reader's message prefix, this reason and the reader's location.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ExpectRefusedLoad("bad.bmp", c.bytes, "Cannot read bitmap file", c.reason, "TFoot.ReadBmp");
  }
}

// Calls the reader directly. The message is the prefix, the quoted file name and the reason, ended
// by a full stop. The raiser is the image passed in, and TakeLog clears the logged entry.
TEST_F(BmpTest, RefusalRaisesTheLibraryExceptionFromTheReader) {
  const std::string file = dir_.File("bad.bmp");
  test::WriteFile(file, test::BmpHeaderOnly(2, 2, 8, 64));
  TFoot image;
  try {
    TFoot::ReadBmp(file, image);
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message,
              "Cannot read bitmap file \"" + file + "\": depth of 8 bits not supported.");
    EXPECT_EQ(e.Location, "TFoot.ReadBmp");
    EXPECT_EQ(e.Raiser, &image);
  }
  ExpectFreshEmptyRecord(image);
  test::TakeLog();
}

// Ten bytes cannot hold the 14-byte file header, so the stream's read fails first and its error,
// not the reader's, is logged. The image is still reset.
TEST_F(BmpTest, FileShorterThanItsHeadersGivesTheStreamError) {
  const std::string file = dir_.File("short.bmp");
  test::WriteFile(file, std::vector<uint8_t>(10, 'B'));
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  EXPECT_THROW(image->LoadFromFile(file), Exception);
  ExpectFreshEmptyRecord(*image);
  EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot readbuffer from stream for file \"" + file + "\".",
                                         "TAFileStream.ReadBuffer"));
}

TEST_F(BmpTest, HeldFileRaisesAndLeavesAValidImage) {
  const std::string file = dir_.File("held.bmp");
  test::WriteFile(file, BuildBmp({3, 2, false, 24, Picture24}));
  // A stream that may write holds the file for the whole of the reader's wait.
  TAFileStream held(file, platform::GENERIC_WRITE, NoSharing, SequentialScan, NormalAttributes);
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  // Opening the held file fails in the stream's create step, and the image is left a fresh empty
  // record rather than the 1 x 1 picture.
  EXPECT_THROW(image->LoadFromFile(file), Exception);
  ExpectFreshEmptyRecord(*image);
  EXPECT_EQ(test::TakeLog(),
            StreamEntry("Cannot create stream for file \"" + file + "\".", "TAFileStream.Create",
                        "File is in use by another process"));
}

TEST_F(BmpTest, SharesByNameAndReloadsOnRequest) {
  const std::string file = dir_.File("s.bmp");
  test::WriteFile(file, BuildBmp({3, 2, false, 24, Picture24}));
  TFoot first, second;
  ASSERT_TRUE(first.LoadFromFile(file));
  // A changed file shows only whether the second load really read.
  const auto changed = test::CountingBytes(18, 50);
  test::WriteFile(file, BuildBmp({3, 2, true, 24, changed}));
  // The name is already loaded, so this load shares that record, returns false and reads nothing.
  // It still shows the first picture, with the record counted twice and the bitmap header filled
  // in.
  EXPECT_FALSE(second.LoadFromFile(file));
  EXPECT_EQ(PixelsOf(second), WithOpaqueAlpha(Picture24));
  EXPECT_EQ(first.Data, second.Data);
  EXPECT_EQ(first.Data->RefCount, 2);
  EXPECT_EQ(second.BitmapInfo.bmiHeader.biWidth, 3);

  // With ReloadShared set, a load of the same name reads the file again into the shared record, so
  // first now sees the changed, top-down picture.
  FootManager->ReloadShared = true;
  TFoot third;
  EXPECT_TRUE(third.LoadFromFile(file));
  EXPECT_EQ(third.Data, first.Data);
  EXPECT_EQ(first.Data->RefCount, 3);
  EXPECT_EQ(PixelsOf(first), WithOpaqueAlpha(changed));
}

TEST_F(BmpTest, FailedReloadLeavesTheOtherUsersAnEmptyRecord) {
  const std::string file = dir_.File("s.bmp");
  test::WriteFile(file, BuildBmp({3, 2, false, 24, Picture24}));
  TFoot first, second;
  ASSERT_TRUE(first.LoadFromFile(file));
  test::WriteFile(file, test::BmpHeaderOnly(3, 2, 8, 64));
  FootManager->ReloadShared = true;
  // A failed reload detaches second and empties the shared record, so first keeps it alone with
  // width 0 and no pixel block or pixel address.
  EXPECT_THROW(second.LoadFromFile(file), Exception);
  test::TakeLog();
  ExpectFreshEmptyRecord(second);
  EXPECT_EQ(first.Data->RefCount, 1);
  EXPECT_EQ(first.Data->Width, 0);
  EXPECT_EQ(first.Data->Bits, nullptr);
  EXPECT_EQ(first.PixelPtr(0, 0), nullptr);
}

TEST_F(BmpTest, ReadsFilesWrittenByImageMagick) {
  // Top row first: (red, green, blue) 10,20,30 40,50,60 70,80,90 / 100,110,120 ...
  const std::vector<uint8_t> bgr = {30,  20,  10,  60,  50,  40,  90,  80,  70,
                                    120, 110, 100, 150, 140, 130, 180, 170, 160};
  // The bit-field sample holds alpha 128 in every pixel, while the 24-bit samples load opaque.
  std::vector<uint8_t> half_alpha = WithOpaqueAlpha(bgr);
  for (std::size_t i = 3; i < half_alpha.size(); i += 4)
    half_alpha[i] = 128;
  const struct {
    const char* file;
    std::vector<uint8_t> pixels;
  } cases[] = {
      {"imagemagick_v3_24.bmp", WithOpaqueAlpha(bgr)},
      {"imagemagick_v5_24.bmp", WithOpaqueAlpha(bgr)},
      {"imagemagick_v5_32_bitfields.bmp", half_alpha},
  };
  for (const auto& c : cases) {
    TFoot image;
    ASSERT_TRUE(image.LoadFromFile(std::string(FOOT_TEST_DATA_DIR) + "/" + c.file)) << c.file;
    EXPECT_EQ(image.Data->Width, 3);
    EXPECT_EQ(image.Data->Height, 2);
    EXPECT_EQ(PixelsOf(image), c.pixels) << c.file;
  }
}

// Widths 1 to 13 in one block with guard bytes after it: every pixel widened, nothing
// written past the area.
TEST(Expand24To32, WidensInPlaceFromTheEnd) {
  // Each call gets pointers to the last destination byte and the last packed byte, plus a pixel
  // count, and the block is widened in place. The four guard bytes after the 4n-byte area must
  // keep their fill.
  for (int32_t n = 1; n <= 13; ++n) {
    std::vector<uint8_t> block(static_cast<std::size_t>(4 * n) + 4, 0xCD);
    const auto packed = test::CountingBytes(static_cast<std::size_t>(3 * n), 40);
    std::copy(packed.begin(), packed.end(), block.begin());
    Expand24To32(block.data() + 4 * n - 1, block.data() + 3 * n - 1, n);
    auto expected = WithOpaqueAlpha(packed);
    expected.insert(expected.end(), 4, 0xCD);
    EXPECT_EQ(block, expected) << n;
  }
}

}  // namespace
}  // namespace foot
