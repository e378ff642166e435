// Starts the library once for all suites, with the suite's own log and report host.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <memory>

#include "foot/image/library_init.h"
#include "foot/platform/win32/file_handle.h"
#include "test_support.h"

namespace {

class LibraryEnvironment : public ::testing::Environment {
 public:
  void SetUp() override {
    std::filesystem::remove(foot::test::LogPath());
    foot::LibraryOptions options;
    options.log_path = foot::test::LogPath();
    options.report_host = std::make_unique<foot::test::RecordingReportHost>();
    foot::InitLibrary(std::move(options));
    // Opens of a held file give up sooner than the default, so that the suites that
    // hold files stay quick.
    foot::platform::SetFileLockWait(std::chrono::milliseconds(300));
  }
  void TearDown() override {
    foot::DoneLibrary();
    std::filesystem::remove_all(std::filesystem::path(foot::test::LogPath()).parent_path());
  }
};

}  // namespace

int main(int argc, char** argv) {
  ::testing::InitGoogleTest(&argc, argv);
  ::testing::AddGlobalTestEnvironment(new LibraryEnvironment);
  return RUN_ALL_TESTS();
}
