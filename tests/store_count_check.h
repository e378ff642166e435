// The pixel store around a test: its sharing flags put back and its counts unchanged.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>

#include "foot/image/foot_manager.h"

namespace foot::test {

// Begin notes the store's flags and counts; End puts the flags back and expects as many
// pixel records, frame sets and images as at Begin.
class StoreCountCheck {
 public:
  void Begin() {
    share_by_name_ = FootManager->ShareByName;
    reload_shared_ = FootManager->ReloadShared;
    data_count_ = FootManager->DataCount;
    frame_count_ = FootManager->FrameDataCount;
    foot_count_ = FootManager->FootCount;
  }
  void End() const {
    FootManager->ShareByName = share_by_name_;
    FootManager->ReloadShared = reload_shared_;
    EXPECT_EQ(FootManager->DataCount, data_count_) << "pixel records leaked or freed twice";
    EXPECT_EQ(FootManager->FrameDataCount, frame_count_) << "frame sets left behind";
    EXPECT_EQ(FootManager->FootCount, foot_count_) << "images left behind";
  }

 private:
  bool share_by_name_ = true;
  bool reload_shared_ = false;
  int32_t data_count_ = 0;
  int32_t frame_count_ = 0;
  int32_t foot_count_ = 0;
};

}  // namespace foot::test
