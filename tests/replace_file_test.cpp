// Saving replaces a file only with a complete new one that is on disk: the old file keeps
// its bytes on every failure, and no temporary stays behind.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <utility>

#include "bitmap_builder.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

// Masks with 07777 so only permission, set-id and sticky bits remain and file-type bits do not
// spoil the comparison. A failed stat is reported and yields 0 from the zeroed struct.
mode_t ModeOf(const std::string& file) {
  struct stat st {};
  EXPECT_EQ(::stat(file.c_str(), &st), 0);
  return st.st_mode & 07777;
}

// Lowers the file-size limit of this process for the object's life.
class FileSizeLimit {
 public:
  // Saves both limits first, then lowers only the soft limit and keeps the hard one, so the
  // destructor can raise it back without privilege.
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
  const std::vector<uint8_t> pixels = test::CountingBytes(8, 0);
  test::BmpRecipe bmp;
  bmp.width = 2;
  bmp.height = 1;
  bmp.top_down = true;
  bmp.bits = 32;
  bmp.pixels = pixels;
  // The same 2x1 32-bit pixels saved in both formats; the expected bytes are built by the test
  // helpers, not by the library.
  const struct {
    const char* name;
    std::vector<uint8_t> written;
  } cases[] = {
      {"kept.f", test::BuildFootFile(2, 1, 2, 8, 8, 0, pixels)},
      {"kept.bmp", test::BuildBmp(bmp)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string file = dir_.File(c.name);
    // The 5000-byte old file is longer than either result, so an in-place write that kept trailing
    // bytes would fail the exact comparison below.
    test::WriteFile(file, std::vector<uint8_t>(5000, 1));
    ::chmod(file.c_str(), 0640);
    auto image = test::MakeImage(2, 1, pixels);
    ASSERT_TRUE(image->SaveToFile(file));
    EXPECT_EQ(ModeOf(file), 0640u);
    EXPECT_EQ(test::ReadFile(file), c.written);
    // Removed so the checks after the loop see only the new file.
    fs::remove(file);
  }
  // A fresh file gets 0666 less the umask: 0666 & ~027 = 0640. The umask is put back before the
  // ASSERT, so a failure cannot leave it changed.
  const mode_t old_mask = ::umask(027);
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  const bool saved = image->SaveToFile(dir_.File("new.f"));
  ::umask(old_mask);
  ASSERT_TRUE(saved);
  EXPECT_EQ(ModeOf(dir_.File("new.f")), 0640u);  // 0666 less the umask
  // Only the saved name remains, so the temporary was renamed or removed.
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"new.f"});
}

TEST_F(ReplaceFileTest, AFailedWriteKeepsTheOldFileAndLeavesNoTemporary) {
  // A file-size limit stands in for a full disk: with the programs' stop handlers the
  // process is not killed, the write fails with the system's reason.
  InstallStopHandlers();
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
      // The limit lasts only for the save and is lifted before the checks below.
      FileSizeLimit limit(limit_bytes);
      EXPECT_THROW(image->SaveToFile(file), Exception);
    }
    EXPECT_EQ(test::ReadFile(file), old);
    // Only the original name is left: the partial temporary was removed.
    EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{name});
    EXPECT_EQ(test::TakeLog(),
              StreamEntry("Cannot writebuffer to stream for file \"" + file + "\".",
                          "TAFileStream.WriteBuffer", "File too large", "TAReplaceFileStream"));
    fs::remove(file);
  }
}

// A directory at the target and a target in a missing folder are both refused when the stream is
// created.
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
  // Neither case created anything: no temporary in the folder, inside folder.f, or a "none"
  // folder.
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"folder.f"});
  EXPECT_TRUE(fs::is_empty(dir_.File("folder.f")));
}

// A link at the target is kept, and the file it leads to is replaced in its own folder.
TEST_F(ReplaceFileTest, SavingThroughASymbolicLinkReplacesTheFileItLeadsTo) {
  fs::create_directories(dir_.Path() / "art");
  fs::create_directories(dir_.Path() / "Output");
  const std::string sprite = dir_.File("art/sprite.f");
  const std::string link = dir_.File("Output/foot.f");
  const std::vector<uint8_t> pixels = test::CountingBytes(8, 5);
  // Covers an absolute link, a relative one resolved from the link's own folder, and a chain
  // through a second link.
  const struct {
    const char* how;
    std::string leads_to;        // what Output/foot.f holds
    std::string middle_link_to;  // when not empty, Output/middle.f holds this
  } cases[] = {
      {"absolute", sprite, ""},
      {"relative", "../art/sprite.f", ""},
      {"chain", "middle.f", "../art/sprite.f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    // Rewritten each round with an unusual mode, so each case checks that the mode is kept.
    test::WriteFile(sprite, std::vector<uint8_t>(100, 9));
    ::chmod(sprite.c_str(), 0604);
    fs::create_symlink(c.leads_to, link);
    if (!c.middle_link_to.empty())
      fs::create_symlink(c.middle_link_to, dir_.File("Output/middle.f"));
    auto image = test::MakeImage(2, 1, pixels);
    ASSERT_TRUE(image->SaveToFile(link));
    // The link is still a link with its own text, so the save did not put a file in its place.
    ASSERT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(fs::read_symlink(link).string(), c.leads_to);
    EXPECT_EQ(test::ReadFile(sprite), test::BuildFootFile(2, 1, 2, 8, 8, 0, pixels));
    EXPECT_EQ(ModeOf(sprite), 0604u);
    // No temporary next to the file it leads to.
    EXPECT_EQ(test::NamesIn(dir_.Path() / "art"), std::vector<std::string>{"sprite.f"});
    fs::remove(link);
    // remove returns false without throwing when there is no middle link.
    fs::remove(dir_.File("Output/middle.f"));
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "Output"));
  }
}

TEST_F(ReplaceFileTest, ALinkToNothingOrALinkLoopIsRefusedNamingTheTarget) {
  fs::create_directories(dir_.Path() / "Output");
  const std::string link = dir_.File("Output/foot.f");
  const struct {
    const char* how;
    std::vector<std::pair<std::string, std::string>> links;  // name in Output, leads to
    std::string reason;
  } cases[] = {
      {"dangling", {{"foot.f", "../art/missing.f"}}, "a symbolic link to a missing file"},
      {"loop", {{"foot.f", "other.f"}, {"other.f", "foot.f"}}, "Too many levels of symbolic links"},
  };
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.how);
    for (const auto& [name, leads_to] : c.links)
      fs::create_symlink(leads_to, dir_.File("Output/" + name));
    EXPECT_THROW(image->SaveToFile(link), Exception);
    EXPECT_EQ(test::TakeLog(), StreamEntry("Cannot create stream for file \"" + link + "\".",
                                           "TAFileStream.Create", c.reason, "TAReplaceFileStream"));
    for (const auto& [name, leads_to] : c.links) {
      EXPECT_EQ(fs::read_symlink(dir_.File("Output/" + name)).string(), leads_to);
      fs::remove(dir_.File("Output/" + name));
    }
    EXPECT_TRUE(fs::is_empty(dir_.Path() / "Output")) << "a temporary was left";
  }
  // The dangling link's target folder was never created.
  EXPECT_FALSE(fs::exists(dir_.Path() / "art"));
}

// The replaced file keeps its owner and group where the process may give them.
TEST_F(ReplaceFileTest, SavingKeepsTheOwnerAndGroup) {
  // Giving a file to another owner needs root, so the test is skipped otherwise.
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another owner";
  const std::string file = dir_.File("owned.f");
  test::WriteFile(file, {1, 2, 3});
  // Arbitrary ids; the ASSERT ensures the old file really had them before the save.
  ASSERT_EQ(::chown(file.c_str(), 4321, 8765), 0);
  auto image = test::MakeImage(1, 1, {1, 2, 3, 4});
  ASSERT_TRUE(image->SaveToFile(file));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 4321u);
  EXPECT_EQ(st.st_gid, 8765u);
  EXPECT_EQ(test::ReadFile(file), test::BuildFootFile(1, 1, 1, 4, 4, 0, {1, 2, 3, 4}));
}

TEST_F(ReplaceFileTest, WithoutCommitNothingChanges) {
  const std::string file = dir_.File("keep.bin");
  test::WriteFile(file, {1, 2, 3});
  {
    // Destroying the stream without Commit discards what was written.
    TAReplaceFileStream stream(file);
    stream.WriteBuffer("new content", 11);
    EXPECT_EQ(test::ReadFile(file), (std::vector<uint8_t>{1, 2, 3}));  // not yet
  }
  EXPECT_EQ(test::ReadFile(file), (std::vector<uint8_t>{1, 2, 3}));
  // The discarded temporary is gone too.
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
