// The log file: how a full log is moved to ".1" at open and on a write, and what it
// refuses to open or to move.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "foot/platform/files/log_file.h"
#include "test_support.h"

namespace foot {
namespace {

namespace fs = std::filesystem;
using platform::LogFile;

void Put(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  ASSERT_TRUE(out.good()) << path;
}

// The file's bytes, or "<missing>" when there is none.
std::string Get(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return "<missing>";
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(LogFile, TheDefaultLimitIsOneMebibyte) {
  EXPECT_EQ(platform::LogFileLimit, 1u << 20);
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  const std::string old(platform::LogFileLimit - 10, 'x');
  Put(path, old);
  LogFile log;
  ASSERT_TRUE(log.Open(path));
  log.Write("0123456789");  // exactly at the limit: still fits
  EXPECT_EQ(Get(path), old + "0123456789");
  EXPECT_EQ(Get(path + ".1"), "<missing>");
  log.Write("!");
  EXPECT_EQ(Get(path + ".1"), old + "0123456789");
  EXPECT_EQ(Get(path), "!");
}

TEST(LogFile, OpenMovesAFileThatReachedTheLimit) {
  const struct {
    size_t size;
    bool moved;
  } cases[] = {{0, false}, {1, false}, {99, false}, {100, true}, {101, true}, {5000, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.size);
    test::TempDir dir;
    const std::string path = dir.File("state/foot.log");
    fs::create_directories(dir.File("state"));
    std::string old;
    for (size_t i = 0; i < c.size; ++i)
      old += static_cast<char>('a' + i % 26);
    Put(path, old);
    Put(path + ".1", "an older generation");
    LogFile log(100);
    ASSERT_TRUE(log.Open(path));
    EXPECT_EQ(log.Path(), path);
    EXPECT_EQ(Get(path + ".1"), c.moved ? old : "an older generation");
    EXPECT_EQ(Get(path), c.moved ? "" : old);
    log.Write("!");  // fits in either case
    EXPECT_EQ(Get(path + ".1"), c.moved ? old : "an older generation");
    EXPECT_EQ(Get(path), c.moved ? "!" : old + "!");
  }
}

TEST(LogFile, AWriteThatWouldPassTheLimitStartsANewFile) {
  const struct {
    std::vector<std::string> entries;
    std::string moved;  // ".1" afterwards; "<missing>" when nothing was moved
    std::string kept;   // the log afterwards
  } cases[] = {
      {{"aaaa", "bbbb", "cc"}, "<missing>", "aaaabbbbcc"},  // exactly at the limit
      {{"aaaa", "bbbb", "ccc"}, "aaaabbbb", "ccc"},
      {{"aaaa", "bbbb", "cc", "d"}, "aaaabbbbcc", "d"},
      {{"aaaaaaa", "bbbbbbb", "ccccccc"}, "bbbbbbb", "ccccccc"},  // one generation kept
      {{"0123456789ABC"}, "<missing>", "0123456789ABC"},          // too big for any file: whole
      {{"a", "0123456789ABC", "b"}, "0123456789ABC", "b"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.entries));
    test::TempDir dir;
    const std::string path = dir.File("foot.log");
    LogFile log(10);
    ASSERT_TRUE(log.Open(path));
    for (const auto& entry : c.entries)
      log.Write(entry);
    EXPECT_EQ(Get(path + ".1"), c.moved);
    EXPECT_EQ(Get(path), c.kept);
  }
}

TEST(LogFile, AnOlderGenerationIsReplaced) {
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  Put(path + ".1", "the generation before last\n");
  LogFile log(16);
  ASSERT_TRUE(log.Open(path));
  log.Write("first entry\n");
  log.Write("second entry\n");
  EXPECT_EQ(Get(path + ".1"), "first entry\n");
  EXPECT_EQ(Get(path), "second entry\n");
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"foot.log", "foot.log.1"}));
}

// Two writers on one log, as two processes would be: each counts only its own entries.
// The one that moves the file aside starts a new one; the other, finding its file moved,
// appends to the new file rather than moving it over the first one's ".1".
TEST(LogFile, AFileMovedByAnotherWriterIsNotMovedAgain) {
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  LogFile first(100);
  LogFile second(100);
  ASSERT_TRUE(first.Open(path));
  ASSERT_TRUE(second.Open(path));
  const std::string a1(40, 'a'), b1(40, 'b'), a2(40, 'c'), a3(30, 'd'), b2(70, 'e');
  first.Write(a1);
  second.Write(b1);
  first.Write(a2);  // its count says 80: the file, really 120, is not checked
  first.Write(a3);  // its count says 110: checked and moved
  EXPECT_EQ(Get(path + ".1"), a1 + b1 + a2);
  EXPECT_EQ(Get(path), a3);
  second.Write(b2);  // its count says 110; its file is ".1" now
  EXPECT_EQ(Get(path + ".1"), a1 + b1 + a2);
  EXPECT_EQ(Get(path), a3 + b2);
}

// The count is checked against the file before anything is moved: a log emptied by
// someone else is not moved.
TEST(LogFile, ALogEmptiedByAnotherProcessIsNotMoved) {
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  LogFile log(100);
  ASSERT_TRUE(log.Open(path));
  log.Write(std::string(80, 'a'));
  fs::resize_file(path, 0);
  log.Write(std::string(30, 'b'));
  EXPECT_EQ(Get(path + ".1"), "<missing>");
  EXPECT_EQ(Get(path), std::string(30, 'b'));
}

// When the file cannot be moved (".1" is a folder here), entries go on into the full file.
TEST(LogFile, AFailedMoveGoesOnAppending) {
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  fs::create_directories(dir.File("foot.log.1/inside"));
  Put(path, std::string(150, 'a'));
  LogFile log(100);
  ASSERT_TRUE(log.Open(path));
  EXPECT_TRUE(log.IsOpen());
  log.Write("one\n");
  log.Write("two\n");
  EXPECT_EQ(Get(path), std::string(150, 'a') + "one\ntwo\n");
  EXPECT_TRUE(fs::is_directory(dir.File("foot.log.1/inside")));
}

// A link to a full file is written through, but the link is not moved and nothing takes
// its place.
TEST(LogFile, ALinkAtThePathIsNotMoved) {
  test::TempDir dir;
  const std::string path = dir.File("foot.log");
  const std::string target = dir.File("elsewhere.log");
  Put(target, std::string(150, 'a'));
  fs::create_symlink(target, path);
  LogFile log(100);
  ASSERT_TRUE(log.Open(path));
  log.Write("entry\n");
  EXPECT_TRUE(fs::is_symlink(path));
  EXPECT_EQ(Get(target), std::string(150, 'a') + "entry\n");
  EXPECT_EQ(test::NamesIn(dir.Path()), (std::vector<std::string>{"elsewhere.log", "foot.log"}));
}

// A FIFO or a folder at the path is not opened (nor moved aside, however small the limit),
// and with the discarding fallback nothing is written anywhere.
TEST(LogFile, OnlyARegularFileIsOpened) {
  const struct {
    const char* kind;
    void (*make)(const std::string& path);
  } cases[] = {
      {"fifo", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0600), 0); }},
      {"folder", [](const std::string& path) { fs::create_directories(path + "/inside"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.kind);
    test::TempDir dir;
    const std::string path = dir.File("foot.log");
    c.make(path);
    // A reader on the FIFO, so that a write into it would not fail for want of one.
    const int reader = ::open(path.c_str(), O_RDONLY | O_NONBLOCK);
    LogFile log(1);
    log.SetFallback(LogFile::Fallback::Discard);
    EXPECT_FALSE(log.Open(path));
    EXPECT_FALSE(log.IsOpen());
    EXPECT_EQ(log.Path(), "");
    log.Write("entry\n");
    if (reader >= 0) {
      char byte = 0;
      EXPECT_LE(::read(reader, &byte, 1), 0);
      ::close(reader);
    }
    EXPECT_EQ(test::NamesIn(dir.Path()), std::vector<std::string>{"foot.log"});
  }
}

}  // namespace
}  // namespace foot
