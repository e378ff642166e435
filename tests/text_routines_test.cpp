/*
 * Checks the text, path and memory helpers with table-driven gtest cases. The areas covered are
 * ASCII-only case folding and comparison, 1-based character search, backslash path building,
 * extension extraction, path completion against the current directory, and copy, fill and compare
 * of raw bytes and 32-bit words. Path expectations are built from std::filesystem's current path,
 * and one test moves the working directory for a moment.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <vector>

#include "foot/support/memory_routines.h"
#include "foot/support/path_routines.h"
#include "foot/support/text_routines.h"
#include "test_support.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

// All 256 byte values are checked, so only 65..90 ('A'..'Z') gain 32; high bytes and the
// neighbouring punctuation stay as they are.
TEST(TextRoutines, LowerCharOverEveryByte) {
  for (int c = 0; c < 256; ++c) {
    const int expected = c >= 'A' && c <= 'Z' ? c + 32 : c;
    EXPECT_EQ(LowerChar(static_cast<uint8_t>(c)), expected) << c;
  }
}

// LowerText returns a new string, and the input keeps its capitals.
TEST(TextRoutines, LowerTextLeavesItsArgument) {
  const std::string text = "ABC.BMP\xC4\xE4@[`{";
  EXPECT_EQ(LowerText(text), "abc.bmp\xC4\xE4@[`{");
  EXPECT_EQ(text, "ABC.BMP\xC4\xE4@[`{");
  EXPECT_EQ(LowerText(""), "");
}

TEST(TextRoutines, TextEqualsTable) {
  const struct {
    std::string a, b;
    bool folded, exact;
  } cases[] = {
      {"Output", "OUTPUT", true, false},
      {"Output", "Output", true, true},
      {"", "", true, true},
      {"abc", "abcd", false, false},
      {"a\xC4", "a\xE4", false, false},  // only A-Z fold
      {"@", "`", false, false},          // neighbours of the letters
      {std::string("a\0b", 3), std::string("A\0B", 3), true, false},
  };
  // Strings of different lengths never match, and embedded NULs count as ordinary bytes: "a\0b"
  // equals "A\0B" only when folded.
  for (const auto& c : cases) {
    EXPECT_EQ(TextEquals(c.a, c.b, IgnoreCase), c.folded) << c.a << " / " << c.b;
    EXPECT_EQ(TextEquals(c.a, c.b, ExactCase), c.exact) << c.a << " / " << c.b;
  }
}

// Positions are 1-based and 0 means absent: an exact 'b' is not found in "ABC", but a folded one
// is at 2, and "a.b.f" has its first '.' at 2 and its last at 4.
TEST(TextRoutines, FindCharTable) {
  const struct {
    std::string text;
    char ch;
    uint8_t mode;
    int32_t first, last;
  } cases[] = {
      {"C:\\x", ':', ExactCase, 2, 2}, {"ABC", 'b', ExactCase, 0, 0},
      {"ABC", 'b', IgnoreCase, 2, 2},  {"abc", 'B', 2, 2, 2},  // any mode but 1 folds
      {"", '.', ExactCase, 0, 0},      {"", '.', IgnoreCase, 0, 0},
      {"a.b.f", '.', ExactCase, 2, 4}, {"xAxa", 'a', IgnoreCase, 2, 4},
  };
  for (const auto& c : cases) {
    const auto ch = static_cast<uint8_t>(c.ch);
    EXPECT_EQ(FindChar(c.text, ch, c.mode), c.first) << c.text << " " << c.ch;
    EXPECT_EQ(FindLastChar(c.text, ch, c.mode), c.last) << c.text << " " << c.ch;
  }
}

// A backslash is added only to non-empty text that does not already end in one, and a trailing '/'
// does not count.
TEST(PathRoutines, AddBackslashTable) {
  EXPECT_EQ(AddBackslash("C:\\"), "C:\\");
  EXPECT_EQ(AddBackslash(""), "");
  EXPECT_EQ(AddBackslash("C:\\Tool"), "C:\\Tool\\");
  EXPECT_EQ(AddBackslash("/"), "/\\");
}

// The extension runs from the last '.' to the end, even across a backslash, so the dotted
// directory gives ".dir\\noext"; a trailing dot gives ".".
TEST(PathRoutines, ExtractExtTable) {
  const struct {
    const char* path;
    const char* ext;
  } cases[] = {
      {"foot.f", ".f"},      {"noext", ""}, {"C:\\old.dir\\noext", ".dir\\noext"},
      {"a.bmp.bak", ".bak"}, {"x.", "."},   {"", ""},
  };
  for (const auto& c : cases)
    EXPECT_EQ(ExtractExt(c.path), c.ext) << c.path;
}

TEST(PathRoutines, CurrentDirectoryIsTheSystemsOne) {
  EXPECT_EQ(CurrentDirectory(), fs::current_path().string());
}

// Relative names get the current directory plus one backslash, after a single leading backslash is
// dropped; names with a drive letter or a leading '/' come back unchanged, and ".." is not
// resolved.
TEST(PathRoutines, CompletePathTable) {
  const std::string cwd = fs::current_path().string();
  const struct {
    const char* path;
    std::string completed;
  } cases[] = {
      {"a.bmp", cwd + "\\a.bmp"},
      {"\\a.bmp", cwd + "\\a.bmp"},
      {"\\Skin\\bk.bmp", cwd + "\\Skin\\bk.bmp"},
      {"\\\\x", cwd + "\\\\x"},  // only one leading backslash goes
      {"D:bk.bmp", "D:bk.bmp"},
      {"C:\\Tool\\a.bmp", "C:\\Tool\\a.bmp"},
      {"\\C:\\a", "C:\\a"},
      {"/abs/a.bmp", "/abs/a.bmp"},
      {"..\\A.Bmp", cwd + "\\..\\A.Bmp"},
      {"", cwd + "\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(CompletePath(c.path), c.completed) << c.path;
}

// A directory whose name is longer than the 260-byte buffer still gives its full name.
TEST(PathRoutines, LongCurrentDirectoryGivesItsFullName) {
  test::TempDir dir;
  fs::path deep = dir.Path();
  // 60-character components are added until the path has at least 700 characters.
  while (deep.string().size() < 700)
    deep /= std::string(60, 'd');
  fs::create_directories(deep);
  const fs::path before = fs::current_path();
  fs::current_path(deep);
  const std::string got = CurrentDirectory();
  const std::string completed = CompletePath("x.f");
  // The old directory is restored before any check, so later tests do not run inside the temporary
  // tree.
  fs::current_path(before);
  EXPECT_EQ(got, deep.string());
  EXPECT_EQ(completed, deep.string() + "\\x.f");
}

TEST(MemoryRoutines, MoveBytesCopiesExactlyCount) {
  // The destination is pre-filled with 0xAA, so a byte written past count would show up for any
  // count from 0 to 9.
  for (int32_t count = 0; count <= 9; ++count) {
    std::vector<uint8_t> src(12), dst(12, 0xAA);
    for (int i = 0; i < 12; ++i)
      src[i] = static_cast<uint8_t>(i + 1);
    MoveBytes(dst.data(), src.data(), count);
    for (int i = 0; i < 12; ++i)
      EXPECT_EQ(dst[i], i < count ? i + 1 : 0xAA) << count << " " << i;
  }
}

TEST(MemoryRoutines, MoveLongsCopiesWords) {
  const uint32_t src[3] = {1, 2, 3};
  uint32_t dst[3] = {9, 9, 9};
  MoveLongs(dst, src, 2);
  EXPECT_EQ(dst[0], 1u);
  EXPECT_EQ(dst[1], 2u);
  EXPECT_EQ(dst[2], 9u);
}

TEST(MemoryRoutines, OverlappingMovesKeepTheSource) {
  // Closing a gap: the tail moves down one slot.
  uint32_t list[5] = {10, 11, 12, 13, 14};
  MoveLongs(list + 1, list + 2, 3);
  EXPECT_EQ(std::vector<uint32_t>(list, list + 5), (std::vector<uint32_t>{10, 12, 13, 14, 14}));
  // Opening a gap moves upward; it too comes out as the source was.
  uint8_t bytes[6] = {1, 2, 3, 4, 5, 6};
  // The expected 1,1,2,3,4,5 means the overlap keeps the source; a plain front-to-back copy would
  // repeat the first byte into every slot.
  MoveBytes(bytes + 1, bytes, 5);
  EXPECT_EQ(std::vector<uint8_t>(bytes, bytes + 6), (std::vector<uint8_t>{1, 1, 2, 3, 4, 5}));
}

TEST(MemoryRoutines, FillAndCompare) {
  std::vector<uint8_t> b(9, 0);
  FillBytes(b.data(), 0x5A, 0);
  EXPECT_EQ(b, std::vector<uint8_t>(9, 0));
  FillBytes(b.data(), 0x5A, 7);
  EXPECT_EQ(b, (std::vector<uint8_t>{0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0x5A, 0, 0}));
  EXPECT_TRUE(SameBytes(nullptr, nullptr, 0));
  std::vector<uint8_t> c = b;
  EXPECT_TRUE(SameBytes(b.data(), c.data(), 9));
  for (int i = 0; i < 9; ++i) {  // a difference in any word or tail byte counts
    c = b;
    c[i] ^= 1;
    EXPECT_FALSE(SameBytes(b.data(), c.data(), 9)) << i;
    // Comparing only the first i bytes leaves out the flipped byte at index i, so the result stays
    // true.
    EXPECT_EQ(SameBytes(b.data(), c.data(), i), true) << i;
  }
}

}  // namespace
}  // namespace foot
