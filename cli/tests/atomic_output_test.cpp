// Outputs appear whole or not at all.
#include "atomic_output.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>

#include "cli_error.h"
#include "cli_test_support.h"
#include "test_support.h"

namespace foot::cli {
namespace {

using foot::test::ReadFile;
using foot::test::TempDir;
using foot::test::WriteFile;

// AtomicOutput writes to a temporary in the target's own folder and leaves the target's old bytes
// until Commit. Commit then puts the new bytes in place, keeps the old file's 0640 mode, and
// leaves no temporary behind.
TEST(AtomicOutput, CommitReplacesTheTargetAndKeepsItsMode) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  WriteFile(target, {1, 2, 3});
  ::chmod(target.c_str(), 0640);
  {
    AtomicOutput output(target);
    EXPECT_EQ(std::filesystem::path(output.TempName()).parent_path(), dir.Path());
    std::fputs("new", output.File());
    EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));  // not yet
    output.Commit();
  }
  EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{'n', 'e', 'w'}));
  struct stat info {};
  ASSERT_EQ(::stat(target.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0640u);
  EXPECT_EQ(test::FilesIn(dir.Path().string()), std::vector<std::string>{"out.bin"});
}

// While the output is open, the temporary sits beside the target as a second file. Leaving the
// scope without Commit removes it and keeps the old target intact.
TEST(AtomicOutput, WithoutCommitTheTargetStaysAndTheTemporaryFileGoes) {
  TempDir dir;
  const std::string target = dir.File("out.bin");
  WriteFile(target, {1, 2, 3});
  {
    AtomicOutput output(target);
    std::fputs("partial", output.File());
    EXPECT_EQ(test::FilesIn(dir.Path().string()).size(), 2u);
  }
  EXPECT_EQ(ReadFile(target), (std::vector<uint8_t>{1, 2, 3}));
  EXPECT_EQ(test::FilesIn(dir.Path().string()), std::vector<std::string>{"out.bin"});
}

// With a umask of 022, a newly created target ends up with mode 0644. umask is restored before the
// assertions so that a failure does not leak it into other tests.
TEST(AtomicOutput, ANewFileGetsTheUmasksMode) {
  TempDir dir;
  const mode_t old = ::umask(022);
  {
    AtomicOutput output(dir.File("new.bin"));
    output.Commit();
  }
  ::umask(old);
  struct stat info {};
  ASSERT_EQ(::stat(dir.File("new.bin").c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 07777, 0644u);
}

// A missing parent folder makes the constructor throw CliError, naming the target and the system's
// error text for the failed temporary.
TEST(AtomicOutput, AFolderThatIsNotThereIsAnError) {
  TempDir dir;
  try {
    AtomicOutput output(dir.File("none/out.bin"));
    ADD_FAILURE() << "made";
  } catch (const CliError& e) {
    EXPECT_EQ(std::string(e.what()), "Cannot write \"" + dir.File("none/out.bin") +
                                         "\": cannot create a temporary file beside it: No such "
                                         "file or directory.");
  }
}

}  // namespace
}  // namespace foot::cli
