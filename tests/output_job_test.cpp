// The tool's Output job pieces: its file names under a working directory, the store
// settings it runs with, and a fresh preview.
#include <gtest/gtest.h>

#include <memory>

#include "foot/image/foot_manager.h"
#include "foot/tool/output_job.h"

namespace foot::tool {
namespace {

// A backslash joins the working directory to the fixed parts, added only when the directory does
// not already end in one, and left out for an empty directory.
TEST(OutputJob, FilesLieUnderTheWorkingDirectoryWithOneBackslash) {
  const struct {
    const char* work_dir;
    const char* output;
    const char* background;
  } cases[] = {
      {"/home/ann/demo", "/home/ann/demo\\Output\\foot.f", "/home/ann/demo\\Skin\\bk.bmp"},
      {"/home/ann/demo\\", "/home/ann/demo\\Output\\foot.f", "/home/ann/demo\\Skin\\bk.bmp"},
      {"", "Output\\foot.f", "Skin\\bk.bmp"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.work_dir);
    EXPECT_EQ(OutputPath(c.work_dir), c.output);
    EXPECT_EQ(BackgroundPath(c.work_dir), c.background);
  }
}

TEST(OutputJob, StoreSettingsAreSetAndTheFormerOnesReturned) {
  for (const bool share : {false, true}) {
    for (const bool reload : {false, true}) {
      SCOPED_TRACE(testing::Message() << "share " << share << ", reload " << reload);
      TFootManager store;
      store.ShareByName = share;
      store.ReloadShared = reload;
      // Whatever the former settings, ApplyStoreSettings turns sharing by name off and reloading
      // on, and returns the former pair.
      const StoreSettings before = ApplyStoreSettings(store);
      EXPECT_FALSE(store.ShareByName);
      EXPECT_TRUE(store.ReloadShared);
      EXPECT_EQ(before.ShareByName, share);
      EXPECT_EQ(before.ReloadShared, reload);
      // The overload taking a StoreSettings restores exactly those values, so every combination
      // round-trips.
      ApplyStoreSettings(store, before);
      EXPECT_EQ(store.ShareByName, share);
      EXPECT_EQ(store.ReloadShared, reload);
    }
  }
}

TEST(OutputJob, NewPreviewIsTheWindowsSizeAndClear) {
  const std::unique_ptr<TFoot> preview(NewPreview());
  ASSERT_EQ(preview->Data->Width, 249);
  ASSERT_EQ(preview->Data->Height, 241);
  const uint8_t* bits = preview->Data->Bits;
  // 249 x 241 pixels of four bytes each; every byte, alpha included, must be zero.
  for (int32_t i = 0; i < 249 * 241 * 4; ++i)
    ASSERT_EQ(bits[i], 0) << "byte " << i;
}

}  // namespace
}  // namespace foot::tool
