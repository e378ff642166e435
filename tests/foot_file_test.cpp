/*
 * Tests the foot file format through TFoot's SaveToFile and LoadFromFile and through
 * ReadFootHeader. Each file is built by test::BuildFootFile from six header fields (width, height,
 * pixel count, byte size, line size, slot) followed by the pixel bytes, and is written into the
 * fixture's temporary directory. The header takes 24 bytes: an empty image saves to exactly that,
 * and a 23-byte file fails in the stream read. The loader checks that the fields agree with each
 * other and with the file's length, and raises with a reason for each kind of disagreement. Two
 * tests work with the store's reference counts, one on a shared record and one on a stray record.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "bitmap_builder.h"
#include "foot/image/codec/foot_header.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "foot/support/file_stream.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;
using test::BuildFootFile;

class FootFileTest : public test::ImageFileTest {};

TEST_F(FootFileTest, WritesTheHeaderWithAnEmptySlotAndThePixels) {
  const auto pixels = test::CountingBytes(24, 9);
  auto image = test::MakeImage(3, 2, pixels);
  const std::string file = dir_.File("out.f");
  ASSERT_TRUE(image->SaveToFile(file));
  const auto first = test::ReadFile(file);
  // A 3 x 2 image has 6 pixels of 4 bytes each, so 24 bytes and 12 bytes per line. The writer puts
  // 0 in the slot.
  EXPECT_EQ(first, BuildFootFile(3, 2, 6, 24, 12, 0, pixels));
  ASSERT_TRUE(image->SaveToFile(file));
  EXPECT_EQ(test::ReadFile(file), first);  // no address, so the same bytes each time
}

TEST_F(FootFileTest, HeaderReaderGivesTheSixFieldsAsTheyLie) {
  const std::string file = dir_.File("fields.f");
  // The fields disagree on purpose. The header reader does no checking and hands back each 32-bit
  // value as stored, negatives included.
  test::WriteFile(file, BuildFootFile(-3, 2, 7, -8, 40000, 0xDEADBEEF, {9, 9}));
  TAFileStream stream(file, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
  const FootHeader header = ReadFootHeader(stream);
  EXPECT_EQ(header.Width, -3);
  EXPECT_EQ(header.Height, 2);
  EXPECT_EQ(header.PixelCount, 7);
  EXPECT_EQ(header.ByteSize, -8);
  EXPECT_EQ(header.LineSize, 40000);
  EXPECT_EQ(header.Slot, 0xDEADBEEFu);
  // Reading the header leaves the stream exactly at FootHeaderSize, where the pixels begin.
  EXPECT_EQ(stream.Seek(0, platform::FILE_CURRENT), FootHeaderSize);
}

TEST_F(FootFileTest, ReaderIgnoresTheSlot) {
  const auto pixels = test::CountingBytes(8, 77);
  // The extension is upper-case here, and the load still succeeds.
  const std::string file = dir_.File("slot.F");
  test::WriteFile(file, BuildFootFile(1, 2, 2, 8, 4, 0xDEADBEEF, pixels));
  TFoot image;
  ASSERT_TRUE(image.LoadFromFile(file));
  // A nonzero slot changes neither the size nor the pixels that come out.
  ExpectPicture(image, 1, 2, pixels);
}

TEST_F(FootFileTest, EmptyImageRoundTrips) {
  TFoot empty;
  const std::string file = dir_.File("empty.f");
  ASSERT_TRUE(empty.SaveToFile(file));
  // The empty image writes the header alone, with no pixel bytes after it.
  EXPECT_EQ(fs::file_size(file), 24u);
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  // Loading the empty file replaces the 1 x 1 record, so the image ends with no block and width 0.
  EXPECT_TRUE(image->LoadFromFile(file));
  EXPECT_EQ(image->Data->Bits, nullptr);
  EXPECT_EQ(image->Data->Width, 0);
}

TEST_F(FootFileTest, HeaderShorterThan24BytesGivesTheStreamError) {
  const std::string file = dir_.File("short.f");
  // One byte short of a header, so ReadBuffer fails before any field is checked.
  test::WriteFile(file, std::vector<uint8_t>(23, 0));
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  EXPECT_THROW(image->LoadFromFile(file), Exception);
  // After the failure the old 1 x 1 picture is gone, and the image is left empty and unnamed.
  EXPECT_EQ(image->Data->Width, 0);
  EXPECT_EQ(image->Data->Name, "");
  EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot readbuffer from stream for file \"" + file + "\".",
                                         "TAFileStream.ReadBuffer"));
}

TEST_F(FootFileTest, RefusesHeadersThatDisagree) {
  const std::vector<uint8_t> px16(16, 1);
  // The order of the checks shows in the table. Any negative field gives "negative size" before
  // anything else, which is why the first case, with three bad fields, reports that. Next comes
  // the size limit: 65536 x 65536 with pixel count 0 reports "too large" and not a count mismatch.
  // Then come pixel count, byte size and line size, and finally the file's length. The 16384 x
  // 16384 case is fully consistent (268435456 pixels, 1073741824 bytes, 65536 per line), so it
  // passes the size check and fails only because 16 pixel bytes are present.
  const struct {
    const char* what;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"negative width", BuildFootFile(-2, -2, 4, 16, -8, 0, px16), "negative size"},
      {"negative byte size", BuildFootFile(2, 2, 4, -16, 8, 0, px16), "negative size"},
      {"negative line size", BuildFootFile(2, 2, 4, 16, -8, 0, px16), "negative size"},
      {"too large", BuildFootFile(65536, 65536, 0, 0, 262144, 0, {}), "image too large"},
      {"line past 31 bits", BuildFootFile(INT32_MAX, 0, 0, 0, 0, 0, {}), "image too large"},
      {"largest sizes", BuildFootFile(INT32_MAX, INT32_MAX, 1, 4, 4, 0, {}), "image too large"},
      // The fields as a writer would compute them in 32 bits: the byte size wraps negative.
      {"30000 x 30000",
       BuildFootFile(30000, 30000, 900000000, static_cast<int32_t>(3600000000u), 120000, 0, {}),
       "image too large"},
      {"line size wrapped",
       BuildFootFile(600000000, 1, 600000000, static_cast<int32_t>(2400000000u),
                     static_cast<int32_t>(2400000000u), 0, {}),
       "image too large"},
      {"negative height, other fields fit", BuildFootFile(2, -2, 4, 16, 8, 0, px16),
       "negative size"},
      {"negative pixel count", BuildFootFile(2, 2, -4, 16, 8, 0, px16), "negative size"},
      {"pixel count", BuildFootFile(2, 2, 5, 16, 8, 0, px16),
       "pixel count does not match width and height"},
      {"pixel count 0", BuildFootFile(2, 2, 0, 0, 8, 0, {}),
       "pixel count does not match width and height"},
      {"byte size", BuildFootFile(2, 2, 4, 12, 8, 0, px16), "byte size does not match pixel count"},
      {"byte size huge", BuildFootFile(2, 2, 4, 1 << 30, 8, 0, px16),
       "byte size does not match pixel count"},
      {"line size", BuildFootFile(2, 2, 4, 16, 4, 0, px16), "line size does not match width"},
      {"pixels missing", BuildFootFile(2, 2, 4, 16, 8, 0, std::vector<uint8_t>(15, 1)),
       "file shorter than its header declares"},
      {"gigabytes declared", BuildFootFile(16384, 16384, 268435456, 1073741824, 65536, 0, px16),
       "file shorter than its header declares"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case must fail with this message and its own reason, raised at TFoot.ReadFootFile.
    ExpectRefusedLoad("bad.f", c.bytes, "Cannot read foot file", c.reason, "TFoot.ReadFootFile");
  }
}

TEST_F(FootFileTest, SavingASharedRecordMakesNoCopy) {
  auto image = test::MakeImage(2, 1, test::CountingBytes(8, 1));
  const std::string file = dir_.File("shared.f");
  ASSERT_TRUE(image->SaveToFile(file));
  TFoot a, b;
  ASSERT_TRUE(a.LoadFromFile(file));
  // The second load of the same file returns false, and afterwards the record a holds counts two
  // users.
  EXPECT_FALSE(b.LoadFromFile(file));
  TFootData* shared = a.Data;
  // Saving does not make the shared record unique: a keeps the same record, the count stays 2, and
  // the bytes match the first file.
  ASSERT_TRUE(a.SaveToFile(dir_.File("again.f")));
  EXPECT_EQ(a.Data, shared);
  EXPECT_EQ(shared->RefCount, 2);
  EXPECT_EQ(test::ReadFile(dir_.File("again.f")), test::ReadFile(file));
}

TEST_F(FootFileTest, AFailedReleaseOfTheOldRecordLeavesAFreshOne) {
  const std::string file = dir_.File("after.f");
  ASSERT_TRUE(test::MakeImage(2, 1, test::CountingBytes(8, 1))->SaveToFile(file));
  // A record the store does not list: releasing it raises.
  TFoot image;
  // The image's own record goes back to the store, and a heap record the store has never listed
  // takes its place with one user.
  FootManager->ReleaseData(image.Data, KindFootData);
  auto* stray = new TFootData();
  stray->RefCount = 1;
  image.Data = stray;
  // The load must release the old record first, and releasing an unlisted record raises. Even so,
  // the image ends with a fresh empty record.
  EXPECT_THROW(image.LoadFromFile(file), Exception);
  ExpectFreshEmptyRecord(image);
  EXPECT_EQ(test::TakeLog(),
            "Exception raise with message \"Delete index out of bounds. \" by "
            "raiser TAList at location \"TAList.Delete\".\r\n\r\n");
  // The store never owned the stray record, so the test frees it itself.
  delete stray;
}

}  // namespace
}  // namespace foot
