// Streams that hand their files to a commit group: nothing changes on disk until the group
// commits, and a file the group cannot put in place is reported under its own tag while
// the others are done.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "foot/support/commit_group.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "image_file_fixture.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

class CommitGroupTest : public test::ImageFileTest {
 protected:
  // Writes Content through a replacing stream handed over to Group under Tag.
  static void WriteHandedOver(TACommitGroup& group, std::size_t tag, const std::string& file,
                              const std::string& content) {
    TAReplaceFileStream stream(file);
    stream.WriteBuffer(content.data(), static_cast<int32_t>(content.size()));
    stream.HandOver(group, tag);
  }
  static std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
};

TEST_F(CommitGroupTest, FilesWaitForTheGroupAndAFailureKeepsItsTag) {
  for (const char* folder : {"one", "two", "gone"})
    fs::create_directories(dir_.Path() / folder);
  const std::vector<std::string> files = {dir_.File("one/a.f"), dir_.File("two/b.f"),
                                          dir_.File("gone/c.f"), dir_.File("one/d.f")};
  for (const std::string& file : files)
    test::WriteFile(file, Bytes("old"));

  TACommitGroup group;
  for (std::size_t i = 0; i < files.size(); ++i)
    WriteHandedOver(group, 10 + i, files[i], "new " + std::to_string(i));
  EXPECT_EQ(group.Pending(), files.size());
  for (const std::string& file : files)
    EXPECT_EQ(test::ReadFile(file), Bytes("old")) << file << " changed before the commit";

  // The third file's folder goes away: its rename cannot happen.
  fs::remove_all(dir_.Path() / "gone");
  const std::vector<TACommitGroup::Failure> failures = group.Commit();
  EXPECT_EQ(group.Pending(), 0u);
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0].tag, 12u);
  try {
    std::rethrow_exception(failures[0].error);
  } catch (const Exception& e) {
    EXPECT_EQ(e.Message, "Cannot replace stream for file \"" + files[2] + "\".");
    EXPECT_EQ(e.Reason, "No such file or directory");
  }
  EXPECT_NE(test::TakeLog(), "");
  EXPECT_EQ(test::ReadFile(files[0]), Bytes("new 0"));
  EXPECT_EQ(test::ReadFile(files[1]), Bytes("new 1"));
  EXPECT_EQ(test::ReadFile(files[3]), Bytes("new 3"));
  EXPECT_EQ(test::NamesIn(dir_.Path() / "one"), (std::vector<std::string>{"a.f", "d.f"}));
  EXPECT_EQ(test::NamesIn(dir_.Path() / "two"), std::vector<std::string>{"b.f"});
}

TEST_F(CommitGroupTest, AGroupDestroyedUncommittedLeavesEveryFileAsItWas) {
  const std::string file = dir_.File("kept.f");
  test::WriteFile(file, Bytes("old"));
  {
    TACommitGroup group;
    WriteHandedOver(group, 0, file, "new");
  }
  EXPECT_EQ(test::ReadFile(file), Bytes("old"));
  EXPECT_EQ(test::NamesIn(dir_.Path()), std::vector<std::string>{"kept.f"});
}

// A group takes only what is handed to it: a Commit beside it, on the thread that hands
// files over or on another, puts its file in place at once.
TEST_F(CommitGroupTest, ACommitBesideAGroupIsInPlaceAtOnce) {
  TACommitGroup group;
  const std::string grouped = dir_.File("grouped.f");
  WriteHandedOver(group, 7, grouped, "grouped");
  auto commit_now = [&](const std::string& file) {
    TAReplaceFileStream stream(file);
    stream.WriteBuffer("now", 3);
    stream.Commit();
    EXPECT_EQ(test::ReadFile(file), Bytes("now")) << file;
  };
  commit_now(dir_.File("here.f"));
  std::thread worker([&] {
    WriteHandedOver(group, 8, dir_.File("grouped2.f"), "grouped 2");
    commit_now(dir_.File("there.f"));
  });
  worker.join();
  EXPECT_EQ(group.Pending(), 2u);
  EXPECT_FALSE(fs::exists(grouped));
  EXPECT_TRUE(group.Commit().empty());
  EXPECT_EQ(test::ReadFile(grouped), Bytes("grouped"));
  EXPECT_EQ(test::ReadFile(dir_.File("grouped2.f")), Bytes("grouped 2"));
  EXPECT_EQ(test::NamesIn(dir_.Path()),
            (std::vector<std::string>{"grouped.f", "grouped2.f", "here.f", "there.f"}));
}

}  // namespace
}  // namespace foot
