// A fixture for the file suites: a temporary folder, a quiet log, and the store's flags
// and counts as they were at the start.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/image/foot_manager.h"
#include "foot/image/foot_object.h"
#include "foot/support/exception.h"
#include "store_count_check.h"
#include "test_support.h"

namespace foot::test {

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    store_.Begin();
    FootManager->ShareByName = true;
    FootManager->ReloadShared = false;
  }
  void TearDown() override {
    store_.End();
    EXPECT_EQ(TakeLog(), "") << "unexpected log entries";
  }

  // The state every refusal and stream error must leave: a fresh empty record.
  static void ExpectFreshEmptyRecord(const TFoot& image) {
    ASSERT_NE(image.Data, nullptr);
    EXPECT_EQ(image.Data->Width, 0);
    EXPECT_EQ(image.Data->Height, 0);
    EXPECT_EQ(image.Data->ByteSize, 0);
    EXPECT_EQ(image.Data->Bits, nullptr);
    EXPECT_EQ(image.Data->Name, "");
    EXPECT_EQ(image.Data->RefCount, 1);
    EXPECT_EQ(image.BitmapInfo.bmiHeader.biWidth, 0);
    EXPECT_EQ(FootManager->IndexOfData(image.Data, KindFootData) >= 0, true);
  }

  // The image holds a width x height picture of these pixels, every size field agreeing,
  // and its bitmap header says top-down.
  static void ExpectPicture(const TFoot& image, int32_t width, int32_t height,
                            const std::vector<uint8_t>& pixels) {
    EXPECT_EQ(image.Data->Width, width);
    EXPECT_EQ(image.Data->Height, height);
    EXPECT_EQ(image.Data->PixelCount, width * height);
    EXPECT_EQ(image.Data->ByteSize, width * height * 4);
    EXPECT_EQ(image.Data->LineSize, width * 4);
    EXPECT_EQ(PixelsOf(image), pixels);
    EXPECT_EQ(image.BitmapInfo.bmiHeader.biHeight, -height);
  }

  // Writes bytes to the file name in the folder and loads it into an image that held a
  // pixel: the load raises, leaves a fresh empty record and the file as it was, and logs
  // "<what> "<file>": <reason>." as raised at location.
  void ExpectRefusedLoad(const std::string& name, const std::vector<uint8_t>& bytes,
                         const std::string& what, const std::string& reason,
                         const std::string& location) {
    const std::string file = dir_.File(name);
    WriteFile(file, bytes);
    auto image = MakeImage(1, 1, {1, 2, 3, 4});
    EXPECT_THROW(image->LoadFromFile(file), Exception);
    ExpectFreshEmptyRecord(*image);
    EXPECT_EQ(TakeLog(), RefusalEntry(what + " \"" + file + "\": " + reason + ".", location));
    EXPECT_EQ(ReadFile(file), bytes);
  }

  // The log entry of a refusal raised by an image's reading routine.
  static std::string RefusalEntry(const std::string& message, const std::string& location) {
    return "Exception raise with message \"" + message + " \" by raiser TFoot at location \"" +
           location + "\".\r\n\r\n";
  }
  static std::string StreamEntry(const std::string& message, const std::string& location,
                                 const std::string& reason = {},
                                 const std::string& raiser = "TAFileStream") {
    return "Exception raise with message \"" + message + " \" by raiser " + raiser +
           " at location \"" + location + "\"." +
           (reason.empty() ? "" : " Reason: " + reason + ".") + "\r\n\r\n";
  }

  TempDir dir_;
  StoreCountCheck store_;
};

}  // namespace foot::test
