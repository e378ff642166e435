// The pixel store: records by kind, sharing by name under both flags, release.
#include <gtest/gtest.h>

#include "bitmap_builder.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"
#include "foot/image/library_init.h"
#include "foot/platform/win32/memory.h"
#include "store_count_check.h"
#include "test_support.h"

namespace foot {
namespace {

// Restores the store's flags after a test that changes them.
class FootStore : public ::testing::Test {
 protected:
  void SetUp() override { store_.Begin(); }
  void TearDown() override { store_.End(); }
  // Every release in these tests must succeed, or the test stops at that point.
  void Release(void* rec, int32_t kind) { ASSERT_TRUE(FootManager->ReleaseData(rec, kind)); }

 private:
  test::StoreCountCheck store_;
};

TEST_F(FootStore, NewDataIsZeroedWithOneUser) {
  // A new record is listed in the store at once, with one user and zeroed fields.
  auto* rec = static_cast<TFootData*>(FootManager->NewData(KindFootData));
  EXPECT_EQ(rec->RefCount, 1);
  EXPECT_EQ(rec->Width, 0);
  EXPECT_EQ(rec->Bits, nullptr);
  EXPECT_TRUE(rec->Name.empty());
  EXPECT_NE(FootManager->IndexOfData(rec, KindFootData), -1);
  // A frame record holds FramePartCount parts, and every width, height and block of each part
  // starts at zero.
  auto* frame = static_cast<TFootFrameData*>(FootManager->NewData(KindFrameData));
  EXPECT_EQ(frame->RefCount, 1);
  for (int i = 0; i < FramePartCount; ++i) {
    EXPECT_EQ(frame->Width[i], 0);
    EXPECT_EQ(frame->Height[i], 0);
    EXPECT_EQ(frame->Bits[i], nullptr);
  }
  Release(rec, KindFootData);
  Release(frame, KindFrameData);
}

TEST_F(FootStore, OtherKindsAreRefused) {
  bool found = true;
  // Only KindFootData and KindFrameData are known. Any other kind gives null, -1 or false, and
  // found is left as the caller set it.
  EXPECT_EQ(FootManager->NewData(2), nullptr);
  EXPECT_EQ(FootManager->AcquireData("x", -1, found), nullptr);
  EXPECT_TRUE(found);
  EXPECT_EQ(FootManager->FindData("x", 2), -1);
  EXPECT_EQ(FootManager->IndexOfData(nullptr, 7), -1);
  TFootData fake;
  EXPECT_FALSE(FootManager->ReleaseData(&fake, 3));
  // Releasing null fails even for a known kind.
  EXPECT_FALSE(FootManager->ReleaseData(nullptr, KindFootData));
}

TEST_F(FootStore, EmptyNameGivesNothingAndLeavesFound) {
  bool found = true;
  // An empty name gives null without touching found.
  EXPECT_EQ(FootManager->AcquireData("", KindFootData, found), nullptr);
  EXPECT_TRUE(found);
}

TEST_F(FootStore, AcquireDataUnderTheFlagCombinations) {
  const struct {
    bool share, reload;
    bool second_is_first, second_found, blocks_freed;
  } cases[] = {
      {true, false, true, true, false},     // shares, reads nothing
      {true, true, true, false, true},      // shares, emptied for a re-read
      {false, false, false, false, false},  // always a record of its own
      {false, true, false, false, false},   // reload has no effect without sharing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "share " << c.share << " reload " << c.reload);
    FootManager->ShareByName = c.share;
    FootManager->ReloadShared = c.reload;
    bool found = true;
    auto* first = static_cast<TFootData*>(
        FootManager->AcquireData("/pictures/Face.bmp", KindFootData, found));
    // The first acquisition of a name never reports found, and the record takes the name.
    EXPECT_FALSE(found);
    EXPECT_EQ(first->Name, "/pictures/Face.bmp");
    // Gives the first record a block so the test can see whether the second acquisition freed it.
    first->Bits = static_cast<uint8_t*>(std::calloc(1, 16));
    first->Width = 2;
    auto* second = static_cast<TFootData*>(
        FootManager->AcquireData("/pictures/Face.bmp", KindFootData, found));
    EXPECT_EQ(second == first, c.second_is_first);
    EXPECT_EQ(found, c.second_found);
    EXPECT_EQ(second->Name, "/pictures/Face.bmp");
    // Sharing counts both users on one record. Otherwise each record has one user.
    EXPECT_EQ(first->RefCount, c.second_is_first ? 2 : 1);
    EXPECT_EQ(second->RefCount, c.second_is_first ? 2 : 1);
    EXPECT_EQ(first->Bits == nullptr, c.blocks_freed);
    // When the two are the same record it is released twice, once for each user.
    Release(second, KindFootData);
    Release(first, KindFootData);
  }
}

TEST_F(FootStore, ImageRecordsAreFoundByTheirExactFileName) {
  bool found = false;
  void* rec = FootManager->AcquireData("C:\\Skin\\\xC4pfel.bmp", KindFootData, found);
  const struct {
    const char* name;
    bool finds;
  } cases[] = {
      {"C:\\Skin\\\xC4pfel.bmp", true},
      {"c:\\skin\\\xC4PFEL.BMP", false},  // another file where names are case-sensitive
      {"C:\\Skin\\\xE4pfel.bmp", false},  // a letter above 127 compares exactly
      {"C:\\Skin\\\xC4pfel.bm", false},
      {"C:\\Skin\\\xC4pfel.bmpx", false},
      {"C:/Skin/\xC4pfel.bmp", false},
  };
  for (const auto& c : cases) {
    // Image records are found only by a byte-for-byte match. Case, slashes and a shorter or longer
    // extension all miss.
    EXPECT_EQ(FootManager->FindData(c.name, KindFootData) != -1, c.finds) << c.name;
  }
  // A lookup searches one kind only, so no frame record matches here.
  EXPECT_EQ(FootManager->FindData("c:\\skin\\\xC4PFEL.BMP", KindFrameData), -1);
  Release(rec, KindFootData);
}

TEST_F(FootStore, FrameSetsShareByNameAndFreeAllNineBlocks) {
  FootManager->ShareByName = true;
  FootManager->ReloadShared = true;
  bool found = true;
  auto* set = static_cast<TFootFrameData*>(FootManager->AcquireData("frame", KindFrameData, found));
  EXPECT_FALSE(found);
  for (auto& bits : set->Bits)
    bits = static_cast<uint8_t*>(std::calloc(1, 4));
  auto* again =
      static_cast<TFootFrameData*>(FootManager->AcquireData("FRAME", KindFrameData, found));
  EXPECT_EQ(again, set);
  // With reload on, found stays false and every part's block is freed, so the caller reads the set
  // again into the same record.
  EXPECT_FALSE(found);
  EXPECT_EQ(set->RefCount, 2);
  for (auto* bits : set->Bits)
    EXPECT_EQ(bits, nullptr);
  Release(set, KindFrameData);
  // Two users, so two releases.
  Release(set, KindFrameData);
}

TEST_F(FootStore, ImagesRegisterThemselves) {
  const int32_t foots = FootManager->FootCount;
  auto* image = new TFoot();
  // Constructing an image adds it to FootList, and deleting it takes it out again.
  EXPECT_EQ(FootManager->FootCount, foots + 1);
  EXPECT_NE(FootManager->FootList->IndexOf(image), -1);
  EXPECT_EQ(image->DefaultDrawMode, 1);
  EXPECT_EQ(image->Data->RefCount, 1);
  delete image;
  EXPECT_EQ(FootManager->FootCount, foots);
  EXPECT_EQ(FootManager->FootList->IndexOf(image), -1);
}

TEST_F(FootStore, FilesWhoseNamesDifferInCaseAreNotShared) {
  FootManager->ShareByName = true;
  test::TempDir dir;
  const std::vector<uint8_t> upper = {1, 2, 3, 4}, lower = {5, 6, 7, 8};
  test::WriteFile(dir.File("Face.f"), test::BuildFootFile(1, 1, 1, 4, 4, 0, upper));
  test::WriteFile(dir.File("face.f"), test::BuildFootFile(1, 1, 1, 4, 4, 0, lower));
  TFoot first, second;
  ASSERT_TRUE(first.LoadFromFile(dir.File("Face.f")));
  // With sharing on, a name that differs only in case still gets its own record, and its pixels
  // come from its own file.
  ASSERT_TRUE(second.LoadFromFile(dir.File("face.f")));  // read, not shared
  EXPECT_EQ(test::PixelsOf(first), upper);
  EXPECT_EQ(test::PixelsOf(second), lower);
}

TEST_F(FootStore, AnImageThatOutlivesItsStoreIsDestroyedWithoutRaising) {
  test::TakeLog();
  auto* image = new TFoot();
  image->SetSize(2, 2, false);
  TFootData* rec = image->Data;
  // Restarts the store. The image's record belonged to the stopped store and is in no list of the
  // new one.
  DoneFoot();
  InitFoot();
  const int32_t images = FootManager->FootCount;
  delete image;  // would end the process if its error escaped the destructor
  EXPECT_EQ(FootManager->FootCount, images);
  const std::string log = test::TakeLog();
  // The destructor catches and logs the failed release instead of letting it escape.
  EXPECT_NE(log.find("Exception catch with message"), std::string::npos) << log;
  // The record belonged to the stopped store and is in no list: freed here by hand.
  platform::FreeMem(rec->Bits);
  delete rec;
}

}  // namespace
}  // namespace foot
