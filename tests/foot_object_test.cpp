// The image object: sizing, pixel addressing, copy-on-write and pixel replacement.
#include <gtest/gtest.h>

#include <cstring>
#include <new>
#include <vector>

#include "foot/image/blend/mul_table.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"

namespace foot {
namespace {

// Makes b a second user of a's record, as a second load of a shared file does.
void ShareRecord(TFoot& a, TFoot& b) {
  // b's own record goes back to the store before b points at a's, and the count then goes up for
  // the second user.
  FootManager->ReleaseData(b.Data, KindFootData);
  b.Data = a.Data;
  ++a.Data->RefCount;
  // Rebuilds b's BitmapInfo from the shared record's size.
  b.UpdateHeader();
}

// Gives an image a named record of its own, as a load does.
void NameRecord(TFoot& image, const char* name) {
  // Only the name is set. No store lookup takes place, yet a named record counts as one that a
  // change must not touch in place.
  image.Data->Name = name;
}

void Fill(TFoot& image, uint8_t seed) {
  // Byte i becomes seed + i, wrapping at 256, over the whole ByteSize.
  for (int32_t i = 0; i < image.Data->ByteSize; ++i) {
    image.Data->Bits[i] = static_cast<uint8_t>(seed + i);
  }
}

std::vector<uint8_t> PixelsOf(const TFoot& image) {
  return std::vector<uint8_t>(image.Data->Bits, image.Data->Bits + image.Data->ByteSize);
}

TEST(FootObject, NegativeWidthGivesAnEmptyImageWithoutBlock) {
  TFoot image;
  // A negative width is clamped to 0, while the height of 10 is kept. Zero bytes means no block is
  // allocated.
  image.SetSize(-5, 10, false);
  EXPECT_EQ(image.Data->Width, 0);
  EXPECT_EQ(image.Data->Height, 10);
  EXPECT_EQ(image.Data->ByteSize, 0);
  EXPECT_EQ(image.Data->Bits, nullptr);
  EXPECT_TRUE(image.IsEmpty());
}

TEST(FootObject, SizeFieldsAgreeAndFreshPixelsAreZero) {
  TFoot image;
  image.SetSize(3, 2, false);
  const TFootData& d = *image.Data;
  EXPECT_EQ(d.PixelCount, 6);
  EXPECT_EQ(d.ByteSize, 24);
  EXPECT_EQ(d.LineSize, 12);
  EXPECT_EQ(std::vector<uint8_t>(d.Bits, d.Bits + 24), std::vector<uint8_t>(24, 0));
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biWidth, 3);
  // The height is negative, as for top-down rows in a BITMAPINFOHEADER. biSizeImage is 3 * 2 * 4.
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biHeight, -2);
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biSizeImage, 24u);
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biBitCount, 32);
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biSize, 40u);
  EXPECT_EQ(image.BitmapInfo.bmiHeader.biPlanes, 1);
  // Growing keeps the leading bytes and zeroes the rest.
  Fill(image, 1);
  // 3 x 2 grows to 4 x 2, which is 32 bytes. Fill with seed 1 left 24 at index 23, and that byte
  // stays at the same offset, while indices 24 to 31 are new and zeroed.
  image.SetSize(4, 2, false);
  EXPECT_EQ(image.Data->Bits[23], 24);
  EXPECT_EQ(image.Data->Bits[24], 0);
  EXPECT_EQ(image.Data->Bits[31], 0);
}

TEST(FootObject, SizeWhoseByteCountOverflowsIsRefused) {
  TFoot image;
  image.SetSize(2, 2, false);
  TFootData* before = image.Data;
  // 32768 * 16384 * 4 is 2^31 bytes, one past INT32_MAX. The throw leaves the same record with its
  // 2 x 2 size.
  EXPECT_THROW(image.SetSize(INT32_MAX, INT32_MAX, false), std::bad_alloc);
  EXPECT_THROW(image.SetSize(32768, 16384, false), std::bad_alloc);  // exactly 2^31 bytes
  EXPECT_EQ(image.Data, before);
  EXPECT_EQ(image.Data->Width, 2);
  EXPECT_EQ(image.Data->ByteSize, 16);
  std::vector<uint8_t> block(16);
  // ReplacePixels applies the same limit before it touches the record.
  EXPECT_THROW(image.ReplacePixels(block.data(), 65536, 65536, true, false), std::bad_alloc);
  EXPECT_EQ(image.Data->Width, 2);
}

TEST(FootData, SizeFitsUpToTheEdgesOfTheSigned32BitRange) {
  struct Case {
    int32_t w, h;
    bool fits;
  };
  // A size fits when width * 4 and width * height * 4 both stay within INT32_MAX. 536870911 * 4 is
  // 2147483644, which fits. 536870912 overflows the line even with height 0. Width 0 allows any
  // height, since the product is 0. 65536 * 8191 * 4 is 2147221504, while 8192 reaches 2^31.
  const Case cases[] = {
      {0, 0, true},          {-1, 0, false},        {0, -1, false},       {536870911, 1, true},
      {536870912, 0, false}, {0, INT32_MAX, true},  {65536, 8191, true},  {65536, 8192, false},
      {2, 268435455, true},  {2, 268435456, false}, {1, 536870911, true}, {1, 536870912, false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(DataSizeFits(c.w, c.h), c.fits) << c.w << " x " << c.h;
    TFootData data;
    data.Width = 7;
    EXPECT_EQ(SetDataSize(data, c.w, c.h), c.fits) << c.w << " x " << c.h;
    // A size that does not fit leaves the record alone, so the width of 7 survives.
    EXPECT_EQ(data.Width, c.fits ? c.w : 7) << c.w << " x " << c.h;
  }
}

TEST(FootObject, PixelPtr) {
  TFoot image;
  EXPECT_EQ(image.PixelPtr(0, 0), nullptr);  // no block
  image.SetSize(5, 4, false);
  EXPECT_EQ(image.PixelPtr(0, 0), image.Data->Bits);
  // With 5 pixels of 4 bytes per line, (2, 3) lies at 3 * 20 + 2 * 4 = 68 bytes.
  EXPECT_EQ(image.PixelPtr(2, 3), image.Data->Bits + 3 * 20 + 8);
  const struct {
    int32_t x, y;
  } outside[] = {{5, 0}, {-1, 0}, {0, 4}, {0, -1}, {INT32_MIN, INT32_MAX}};
  for (const auto& p : outside)
    EXPECT_EQ(image.PixelPtr(p.x, p.y), nullptr) << p.x << "," << p.y;
  image.Data->Width = 0;  // bits are not looked at by IsEmpty
  EXPECT_TRUE(image.IsEmpty());
  image.Data->Width = 5;
}

TEST(FootObject, SameSizeDoesNothingEvenWhenShared) {
  TFoot a, b;
  a.SetSize(4, 4, false);
  ShareRecord(a, b);
  TFootData* shared = a.Data;
  // An unchanged size returns early, before any copy-on-write, so the two images stay shared.
  b.SetSize(4, 4, false);
  EXPECT_EQ(b.Data, shared);
  EXPECT_EQ(shared->RefCount, 2);
}

TEST(FootObject, SetSizeOnASharedRecordLeavesTheOtherImage) {
  TFoot a, b;
  a.SetSize(4, 3, false);
  Fill(a, 7);
  ShareRecord(a, b);
  const std::vector<uint8_t> before = PixelsOf(a);
  const int32_t records = FootManager->DataCount;
  // Resizing the shared record gives b a new record of 6 * 6 * 4 = 144 bytes, while a keeps the
  // old one with its pixels unchanged. The store gains exactly one record.
  b.SetSize(6, 6, false);
  EXPECT_NE(b.Data, a.Data);
  EXPECT_EQ(a.Data->RefCount, 1);
  EXPECT_EQ(b.Data->RefCount, 1);
  EXPECT_EQ(a.Data->Width, 4);
  EXPECT_EQ(PixelsOf(a), before);
  EXPECT_EQ(b.Data->Width, 6);
  EXPECT_EQ(b.Data->ByteSize, 144);
  EXPECT_EQ(FootManager->DataCount, records + 1);
}

TEST(FootObject, SetSizeWithSkipUniqueResizesEveryUser) {
  TFoot a, b;
  a.SetSize(2, 2, false);
  ShareRecord(a, b);
  // With the third argument true, the shared record is resized in place, and both images see 3 x
  // 1.
  b.SetSize(3, 1, true);
  EXPECT_EQ(a.Data, b.Data);
  EXPECT_EQ(a.Data->Width, 3);
  EXPECT_EQ(a.Data->Height, 1);
}

TEST(FootObject, SetSizeOnANamedRecordTakesANewOne) {
  TFoot a;
  a.SetSize(2, 2, false);
  NameRecord(a, "/x/face.bmp");
  const int32_t records = FootManager->DataCount;
  // The named record is swapped for an unnamed one. The count stays the same because the old
  // record had no other user and was released.
  a.SetSize(3, 3, false);
  EXPECT_TRUE(a.Data->Name.empty());
  EXPECT_EQ(FootManager->DataCount, records);  // the named record went with its only user
}

TEST(FootObject, MakeUnique) {
  {  // private already: the same record
    TFoot a;
    a.SetSize(2, 2, false);
    TFootData* rec = a.Data;
    a.MakeUnique(false);
    EXPECT_EQ(a.Data, rec);
  }
  {  // named, one user: an unnamed copy with equal pixels, the count unchanged
    TFoot a;
    a.SetSize(3, 2, false);
    Fill(a, 40);
    NameRecord(a, "/x/bk.bmp");
    const std::vector<uint8_t> pixels = PixelsOf(a);
    TFootData* rec = a.Data;
    const int32_t records = FootManager->DataCount;
    a.MakeUnique(false);
    EXPECT_NE(a.Data, rec);
    EXPECT_TRUE(a.Data->Name.empty());
    EXPECT_EQ(a.Data->RefCount, 1);
    EXPECT_EQ(PixelsOf(a), pixels);
    // The copy keeps the line size, 3 * 4 = 12, along with the pixels.
    EXPECT_EQ(a.Data->LineSize, 12);
    EXPECT_EQ(FootManager->DataCount, records);
  }
  {  // shared: the other user keeps the old record; skip_unique changes nothing
    TFoot a, b;
    a.SetSize(2, 1, false);
    Fill(a, 1);
    ShareRecord(a, b);
    // With skip_unique, a shared record stays shared.
    b.MakeUnique(true);
    EXPECT_EQ(b.Data, a.Data);
    b.MakeUnique(false);
    EXPECT_NE(b.Data, a.Data);
    EXPECT_EQ(a.Data->RefCount, 1);
    // A write through b's new copy must not reach a's pixels.
    b.Data->Bits[0] = 99;
    EXPECT_EQ(a.Data->Bits[0], 1);
  }
}

TEST(FootObject, ReplacePixelsCopyingAndBorrowing) {
  std::vector<uint8_t> block(2 * 3 * 4);
  for (std::size_t i = 0; i < block.size(); ++i)
    block[i] = static_cast<uint8_t>(i * 3);
  TFoot a, b;
  a.SetSize(5, 5, false);
  ShareRecord(a, b);
  TFootData* shared = a.Data;
  // With the fourth argument true, the pixels are copied into a block of b's own, on a new record,
  // because the old one was shared.
  EXPECT_TRUE(b.ReplacePixels(block.data(), 2, 3, true, false));
  EXPECT_NE(b.Data, shared);
  EXPECT_EQ(shared->Width, 5);
  EXPECT_EQ(b.Data->Width, 2);
  EXPECT_EQ(b.Data->ByteSize, 24);
  EXPECT_NE(b.Data->Bits, block.data());
  EXPECT_EQ(PixelsOf(b), block);
  EXPECT_EQ(b.BitmapInfo.bmiHeader.biWidth, 5);  // the header waits for UpdateHeader

  // With false, the record points straight at the caller's block.
  EXPECT_TRUE(b.ReplacePixels(block.data(), 2, 3, false, false));
  EXPECT_EQ(b.Data->Bits, block.data());
  // Handing the same borrowed block again must not free it.
  EXPECT_TRUE(b.ReplacePixels(block.data(), 3, 2, false, false));
  EXPECT_EQ(b.Data->Bits, block.data());
  // Detaches the borrowed block before the vector frees it. The width stays 3.
  b.SetBits(nullptr);
  EXPECT_EQ(b.Data->Bits, nullptr);
  EXPECT_EQ(b.Data->Width, 3);
}

TEST(MulTable, Products) {
  ASSERT_NE(MulTable, nullptr);
  const struct {
    int index;
    uint16_t value;
  } cases[] = {{0, 0}, {255, 0}, {256, 0}, {257, 1}, {65535, 65025}, {128 * 256 + 200, 25600}};
  for (const auto& c : cases)
    EXPECT_EQ(MulTable[c.index], c.value) << c.index;
  for (int a = 0; a < 256; ++a) {
    for (int b = 0; b < 256; ++b)
      ASSERT_EQ(MulTable[a * 256 + b], a * b);
  }
}

}  // namespace
}  // namespace foot
