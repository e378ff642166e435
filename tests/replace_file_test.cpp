// Saving replaces a file only with a complete new one that is on disk: the old file keeps
// its bytes on every failure, and no temporary stays behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <filesystem>

#include "bitmap_builder.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

mode_t ModeOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Lowers the file-size limit of this process for the object's life.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit lower{bytes, saved_.rlim_max};
    ::setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

 private:
  rlimit saved_{};
};

class ReplaceFileTest : public test::ImageFileTest {};

TEST_F(ReplaceFileTest, SavingReplacesTheFileAndKeepsItsPermissions) {
  for (const char* name : {"kept.f", "kept.bmp"}) {
    SCOPED_TRACE(name);
    const std::string file = dir_.File(name);
    test::WriteFile(file, std::vector<uint8_t>(5000, 1));
    ::chmod(file.c_str(), 0640);
    auto image = test::MakeImage(2, 1, test::CountingBytes(8, 0));
    ASSERT_TRUE(image->SaveToFile(file));
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_NE(test::ReadFile(file), std::vector<uint8_t>(5000, 1));
    fs::remove(file);
  }
  const mode_t old_mask = ::umask(027);
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  const bool saved = image->SaveToFile(dir_.File("new.f"));
  ::umask(old_mask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ModeOf(dir_.File("new.f")), 0640u);  // 0666 less the umask
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"new.f"});
}

TEST_F(ReplaceFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // A file-size limit stands in for a full disk: the process is not killed, the write
  // fails with the system's reason.
  for (const char* name : {"old.f", "old.bmp"}) {
    SCOPED_TRACE(name);
    const std::string file = dir_.File(name);
    const std::vector<uint8_t> old(100, 0x33);
    test::WriteFile(file, old);
    // The limit leaves room for the log entry, which is written at the raise.
    const auto limit_bytes = static_cast<rlim_t>(fs::file_size(test::LogPath())) + 8192;
    const auto height = static_cast<int32_t>(limit_bytes / 256 + 1);
    auto image = test::MakeImage(64, height, std::vector<uint8_t>(64 * 4 * height, 0x77));
    {
      FileSizeLimit limit(limit_bytes);
      EXPECT_THROW(image->SaveToFile(file), Exception);
    }
    EXPECT_EQ(test::ReadFile(file), old);
    EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{name});
    EXPECT_EQ(test::TakeLog(),
              StreamEntry("Cannot writebuffer to stream for file \"" + file + "\".",
                          "TAFileStream.WriteBuffer", "File too large", "TAReplaceFileStream"));
    fs::remove(file);
  }
}

TEST_F(ReplaceFileTest, WhatCannotBeReplacedIsRefusedBeforeWriting) {
  fs::create_directory(dir_.File("folder.f"));
  const struct {
    std::string file;
    std::string reason;
  } cases[] = {
      {dir_.File("folder.f"), "Is a directory"},
      {dir_.File("none/x.f"), "No such file or directory"},
  };
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    EXPECT_THROW(image->SaveToFile(c.file), Exception);
    EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot create stream for file \"" + c.file + "\".",
                                           "TAFileStream.Create", c.reason, "TAReplaceFileStream"));
  }
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"folder.f"});
  EXPECT_TRUE(fs::is_empty(dir_.File("folder.f")));
}

TEST_F(ReplaceFileTest, WithoutCommitNothingChanges) {
  const std::string file = dir_.File("keep.bin");
  test::WriteFile(file, {1, 2, 3});
  {
    TAReplaceFileStream stream(file);
    stream.WriteBuffer("new content", 11);
    EXPECT_EQ(test::ReadFile(file), (std::vector<uint8_t>{1, 2, 3}));  // not yet
  }
  EXPECT_EQ(test::ReadFile(file), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"keep.bin"});
  {
    TAReplaceFileStream stream(file);
    stream.WriteBuffer("new", 3);
    stream.Commit();
  }
  EXPECT_EQ(test::ReadFile(file), (std::vector<uint8_t>{'n', 'e', 'w'}));
}

}  // namespace
}  // namespace foot
