// A fixture for the file suites: a temporary folder, a quiet log, and a check that the
// store holds as many records at the end as at the start.
#pragma once

#include <gtest/gtest.h>

#include <string>

#include "foot/image/foot_manager.h"
#include "test_support.h"

namespace foot::test {

class ImageFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    TakeLog();
    records_ = FootManager->DataCount;
    FootManager->ShareByName = true;
    FootManager->ReloadShared = false;
  }
  void TearDown() override {
    FootManager->ShareByName = true;
    FootManager->ReloadShared = false;
    EXPECT_EQ(FootManager->DataCount, records_) << "a record leaked or was freed twice";
    EXPECT_EQ(TakeLog(), "") << "unexpected log entries";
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
  int32_t records_ = 0;
};

}  // namespace foot::test
