/*
 * Tests TAFileStream and the raw handle routines beneath it: each failing call raises an Exception
 * with an exact message, location and reason, and writes one raise entry to the log. The fixture
 * drains the log before each test and requires it to be empty afterwards, so any test that
 * provokes an error takes the log itself. The three open helpers pass the same sharing, scan and
 * attribute flags and differ only in access. The remaining tests pin down seeking, sizing, locking
 * between holders, truncation on open, backslash paths and handle numbering.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <thread>

#include "foot/support/exception.h"
#include "foot/support/file_stream.h"
#include "test_support.h"

namespace foot {
namespace {

namespace fs = std::filesystem;
using platform::FILE_BEGIN;
using platform::FILE_CURRENT;
using platform::FILE_END;

std::unique_ptr<TAFileStream> OpenForReading(const std::string& name) {
  return std::make_unique<TAFileStream>(name, ReadAccess, NoSharing, SequentialScan,
                                        NormalAttributes);
}

std::unique_ptr<TAFileStream> OpenForWriting(const std::string& name) {
  return std::make_unique<TAFileStream>(name, WriteAccess, NoSharing, SequentialScan,
                                        NormalAttributes);
}

// Builds the exact raise entry expected in the log. There is a space before the quote that closes
// the message, and the Reason part is dropped when reason is empty. For example, message M,
// location L and empty reason give Exception raise with message "M " by raiser TAFileStream at
// location "L". followed by two CRLFs.
std::string RaiseEntry(const std::string& message, const std::string& location,
                       const std::string& reason) {
  return "Exception raise with message \"" + message + " \" by raiser TAFileStream at location \"" +
         location + "\"." + (reason.empty() ? "" : " Reason: " + reason + ".") + "\r\n\r\n";
}

// A stream that may write: it holds its file exclusively.
std::unique_ptr<TAFileStream> OpenForUpdate(const std::string& name) {
  // Uses platform::GENERIC_WRITE rather than WriteAccess, and the final size check in
  // EachFailureRaisesItsExactError shows that this open leaves the file's bytes in place, while
  // OpenForWriting empties them.
  return std::make_unique<TAFileStream>(name, platform::GENERIC_WRITE, NoSharing, SequentialScan,
                                        NormalAttributes);
}

class FileStreamTest : public ::testing::Test {
 protected:
  // Throws away entries left by earlier code, so each test sees only its own.
  void SetUp() override { test::TakeLog(); }
  // A test that provokes an error but leaves its entry behind fails here.
  void TearDown() override { EXPECT_EQ(test::TakeLog(), ""); }
  test::TempDir dir_;
};

TEST_F(FileStreamTest, EachFailureRaisesItsExactError) {
  const std::string ten = dir_.File("ten.bin");
  test::WriteFile(ten, std::vector<uint8_t>(10, 7));
  fs::create_directory(dir_.File("folder"));
  const struct {
    const char* what;
    std::string file;
    std::function<void(const std::string&)> act;
    std::string message;
    std::string location;
    std::string reason;
  } cases[] = {
      {"create on a folder", dir_.File("folder"), [](const std::string& f) { OpenForReading(f); },
       "Cannot create stream for file \"" + dir_.File("folder") + "\".", "TAFileStream.Create",
       "Is a directory"},
      {"read open of a file held by a writer", ten,
       [](const std::string& f) {
         // held stays alive across the second open, so the read open meets the exclusive hold and
         // raises.
         auto held = OpenForUpdate(f);
         OpenForReading(f);
       },
       "Cannot create stream for file \"" + ten + "\".", "TAFileStream.Create",
       "File is in use by another process"},
      {"create in a missing folder", dir_.File("none/x.bin"),
       [](const std::string& f) { OpenForWriting(f); },
       "Cannot create stream for file \"" + dir_.File("none/x.bin") + "\".", "TAFileStream.Create",
       "No such file or directory"},
      {"short read", ten,
       [](const std::string& f) {
         auto s = OpenForReading(f);
         uint8_t buffer[14];
         // Asks for 14 bytes from a 10-byte file, which is an end-of-file shortfall rather than a
         // system error, so the expected reason is empty.
         s->ReadBuffer(buffer, 14);
       },
       "Cannot readbuffer from stream for file \"" + ten + "\".", "TAFileStream.ReadBuffer", ""},
      {"write on a read stream", ten,
       [](const std::string& f) {
         auto s = OpenForReading(f);
         s->WriteBuffer("abc", 3);
       },
       "Cannot writebuffer to stream for file \"" + ten + "\".", "TAFileStream.WriteBuffer",
       "Bad file descriptor"},
      {"setsize on a read stream", ten,
       [](const std::string& f) {
         auto s = OpenForReading(f);
         s->SetSize(3);
       },
       "Cannot setsize stream for file \"" + ten + "\".", "TAFileStream.SetSize",
       "Invalid argument"},
  };
  // Each case must raise, and must leave exactly one raise entry and nothing else.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    try {
      c.act(c.file);
      ADD_FAILURE() << "nothing raised";
    } catch (const Exception& e) {
      EXPECT_EQ(e.Message, c.message);
      EXPECT_EQ(e.Location, c.location);
      EXPECT_FALSE(e.Fatal);
      EXPECT_EQ(e.Reason, c.reason);
    }
    EXPECT_EQ(test::TakeLog(), RaiseEntry(c.message, c.location, c.reason));
  }
  // Across all the cases, including the held writer and the refused write and size change, the
  // ten-byte file keeps its length.
  EXPECT_EQ(test::ReadFile(ten).size(), 10u);
}

TEST_F(FileStreamTest, CreateFailureHandsNoStreamBack) {
  try {
    // The temporary folder itself is the name, so Create fails on a directory.
    OpenForReading(dir_.Path().string());
    FAIL() << "nothing raised";
  } catch (const Exception& e) {
    EXPECT_EQ(e.Raiser, nullptr);  // the half-made stream is gone
  }
  test::TakeLog();
}

TEST_F(FileStreamTest, ShortReadKeepsTheBytesReadAndMovesPastThem) {
  const std::string f = dir_.File("f.bin");
  test::WriteFile(f, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
  auto s = OpenForReading(f);
  // From position 2, only 10 of the 14 bytes exist, so the read raises.
  s->Seek(2, FILE_BEGIN);
  uint8_t buffer[14] = {};
  EXPECT_THROW(s->ReadBuffer(buffer, 14), Exception);
  test::TakeLog();
  // File bytes 3 to 12 land in buffer[0..9], buffer[10] keeps its zero, and the position ends at
  // 12, the end of the file.
  for (int i = 0; i < 10; ++i)
    EXPECT_EQ(buffer[i], i + 3);
  EXPECT_EQ(buffer[10], 0);
  EXPECT_EQ(s->Seek(0, FILE_CURRENT), 12);
}

TEST_F(FileStreamTest, ShortWriteKeepsTheBytesWritten) {
  const std::string f = dir_.File("w.bin");
  {
    auto s = OpenForWriting(f);
    s->WriteBuffer("abcd", 4);
    // A negative count cannot be written; the stream stays usable.
    EXPECT_THROW(s->WriteBuffer("x", -1), Exception);
    test::TakeLog();
    s->WriteBuffer("ef", 2);
  }
  // The refused negative write added no bytes and did not move the position, so "ef" follows
  // "abcd" directly.
  EXPECT_EQ(test::ReadFile(f), (std::vector<uint8_t>{'a', 'b', 'c', 'd', 'e', 'f'}));
}

TEST_F(FileStreamTest, ZeroCountsTouchNothingEvenAtTheEnd) {
  const std::string f = dir_.File("z.bin");
  test::WriteFile(f, {1, 2});
  auto s = OpenForReading(f);
  s->Seek(0, FILE_END);
  s->ReadBuffer(nullptr, 0);
  s->WriteBuffer(nullptr, 0);  // a read stream: a real write would raise
  // Neither zero-count call moved the position from the end at 2.
  EXPECT_EQ(s->Seek(0, FILE_CURRENT), 2);
}

TEST_F(FileStreamTest, ReadOpenOfAMissingNameLeavesAnEmptyFile) {
  const std::string f = dir_.File("missing.bmp");
  auto s = OpenForReading(f);
  EXPECT_TRUE(FilePresent(f));
  EXPECT_EQ(fs::file_size(f), 0u);
  uint8_t b;
  // The created file is empty, so even a one-byte read comes up short and raises.
  EXPECT_THROW(s->ReadBuffer(&b, 1), Exception);
  test::TakeLog();
}

TEST_F(FileStreamTest, WriteOpenEmptiesAnExistingFile) {
  const std::string f = dir_.File("big.bin");
  test::WriteFile(f, std::vector<uint8_t>(1000, 1));
  auto s = OpenForWriting(f);
  EXPECT_EQ(fs::file_size(f), 0u);
  EXPECT_EQ(s->Seek(0, FILE_CURRENT), 0);
  EXPECT_EQ(s->Write("xy", 2), 2);
  EXPECT_EQ(fs::file_size(f), 2u);
}

TEST_F(FileStreamTest, HeldFileIsNotEmptiedByAFailedWriteOpen) {
  const std::string f = dir_.File("held.bin");
  test::WriteFile(f, std::vector<uint8_t>(100, 1));
  auto held = OpenForReading(f);
  // The reader's hold is checked before the file is emptied, so the refused write open leaves all
  // 100 bytes.
  EXPECT_THROW(OpenForWriting(f), Exception);
  test::TakeLog();
  EXPECT_EQ(fs::file_size(f), 100u);
  held.reset();
  EXPECT_NO_THROW(OpenForWriting(f));  // the lock goes with the handle
}

TEST_F(FileStreamTest, ReadersShareAFile) {
  const std::string f = dir_.File("shared.bin");
  test::WriteFile(f, {1, 2, 3});
  auto first = OpenForReading(f);
  auto second = OpenForReading(f);
  uint8_t byte = 0;
  second->ReadBuffer(&byte, 1);
  EXPECT_EQ(byte, 1);
}

TEST_F(FileStreamTest, AnOpenWaitsForAHolderThatLetsGoInTime) {
  const std::string f = dir_.File("waited.bin");
  test::WriteFile(f, {9});
  // The exclusive hold is dropped on another thread after 50 ms, while the read open below is
  // waiting.
  auto held = OpenForUpdate(f);
  std::thread releaser([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    held.reset();
  });
  EXPECT_NO_THROW(OpenForReading(f));  // the wait is longer than the hold
  releaser.join();
}

TEST_F(FileStreamTest, SeekPositionsAndRefusals) {
  const std::string f = dir_.File("s.bin");
  test::WriteFile(f, std::vector<uint8_t>(100, 0));
  auto s = OpenForReading(f);
  EXPECT_EQ(s->Seek(0, FILE_END), 100);
  EXPECT_EQ(s->Seek(-30, FILE_CURRENT), 70);
  // 70 - 71 would be -1, so the position stays at 70.
  EXPECT_EQ(s->Seek(-71, FILE_CURRENT), -1);  // before the start: refused, nothing raised
  EXPECT_EQ(s->Seek(0, FILE_CURRENT), 70);
  // 70 + INT32_MAX does not fit a 32-bit position.
  EXPECT_EQ(s->Seek(INT32_MAX, FILE_CURRENT), -1);  // past 32-bit positions
  EXPECT_EQ(s->Seek(-1, FILE_BEGIN), -1);
  EXPECT_EQ(s->Seek(7, 9), -1);              // no such origin
  // A position past the end is accepted and reported as given.
  EXPECT_EQ(s->Seek(500, FILE_BEGIN), 500);  // past the end is a position
}

TEST_F(FileStreamTest, SetSizeCutsAndExtendsAndLeavesThePositionThere) {
  const std::string f = dir_.File("size.bin");
  auto s = OpenForWriting(f);
  s->WriteBuffer("0123456789", 10);
  s->SetSize(4);
  // Cutting the file from 10 bytes to 4 pulls the position back from 10 to 4.
  EXPECT_EQ(s->Seek(0, FILE_CURRENT), 4);
  EXPECT_EQ(fs::file_size(f), 4u);
  s->SetSize(6);
  EXPECT_EQ(fs::file_size(f), 6u);
}

TEST_F(FileStreamTest, TruncateBitNeverReachesTheSystem) {
  const std::string f = dir_.File("t.bin");
  test::WriteFile(f, {1});
  // The host refuses access bits it does not map, so a raw open with bit 0 fails ...
  EXPECT_EQ(OpenFileHandle(f, platform::GENERIC_WRITE | AccessTruncate, 0, 0, 0), 0u);
  // ... while the stream clears it before the call and empties the file itself.
  EXPECT_NO_THROW(OpenForWriting(f));
  EXPECT_EQ(fs::file_size(f), 0u);
}

TEST_F(FileStreamTest, BackslashesNameFolders) {
  fs::create_directory(dir_.File("Output"));
  // Builds the path with backslashes, and the stream maps them to folder separators.
  const std::string name = dir_.Path().string() + "\\Output\\foot.f";
  OpenForWriting(name)->WriteBuffer("x", 1);
  EXPECT_TRUE(fs::exists(dir_.File("Output/foot.f")));
  EXPECT_TRUE(FilePresent(name));
}

TEST_F(FileStreamTest, FilePresentTable) {
  test::WriteFile(dir_.File("a"), {});
  fs::create_directory(dir_.File("d"));
  EXPECT_TRUE(FilePresent(dir_.File("a")));  // empty files are present
  EXPECT_FALSE(FilePresent(dir_.File("d")));
  EXPECT_FALSE(FilePresent(dir_.File("none")));
  // An empty name is never present.
  EXPECT_FALSE(FilePresent(""));
  EXPECT_FALSE(fs::exists(dir_.File("none")));
}

TEST_F(FileStreamTest, RawRoutinesReportByTheirResults) {
  const std::string f = dir_.File("raw.bin");
  // OpenFileHandle needs an existing file and reports failure as handle 0, while CreateFileHandle
  // makes the file.
  EXPECT_EQ(OpenFileHandle(f, platform::GENERIC_READ, 0, 0, 0), 0u);  // not there
  const uint32_t h = CreateFileHandle(f, platform::GENERIC_READ | platform::GENERIC_WRITE, 0, 0, 0);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(WriteFileBytes(h, "hello", 5), 5);
  // Returns the new position.
  EXPECT_EQ(SetFilePosition(h, 1, FILE_BEGIN), 1u);
  char buffer[8] = {};
  // From position 1, only the 4 bytes "ello" remain, so 4 of the 8 requested are read.
  EXPECT_EQ(ReadFileBytes(h, buffer, 8), 4);  // fewer at the end
  EXPECT_EQ(std::string(buffer), "ello");
  // A negative target is refused with the all-ones value.
  EXPECT_EQ(SetFilePosition(h, -2, FILE_BEGIN), 0xFFFFFFFFu);
  // A negative count reads nothing.
  EXPECT_EQ(ReadFileBytes(h, buffer, -1), 0);
  EXPECT_TRUE(CloseFileHandle(h));
  // A closed handle reads 0 bytes rather than raising.
  EXPECT_EQ(ReadFileBytes(h, buffer, 1), 0);  // closed
  EXPECT_FALSE(CloseFileHandle(0));
}

TEST_F(FileStreamTest, ZeroIsNeverAHandleEvenWhenDescriptorZeroIsFree) {
  // Saves stdin, then closes descriptor 0 so the next open could be given it; the handle must
  // still be nonzero and writable.
  const int saved = ::dup(0);
  ASSERT_GE(saved, 0);
  ::close(0);
  const uint32_t h = CreateFileHandle(dir_.File("h.bin"), platform::GENERIC_WRITE, 0, 0, 0);
  const bool usable = h != 0 && WriteFileBytes(h, "a", 1) == 1;
  // Stdin is restored before the expectation, so a failure does not leave descriptor 0 closed for
  // later tests.
  CloseFileHandle(h);
  ::dup2(saved, 0);
  ::close(saved);
  EXPECT_TRUE(usable);
}

TEST_F(FileStreamTest, WriteAndFlushRaiseNothing) {
  const std::string f = dir_.File("r.bin");
  test::WriteFile(f, {1, 2, 3});
  auto s = OpenForReading(f);
  // Write on a read stream reports 0 bytes where WriteBuffer would raise, and Flush raises
  // nothing; TearDown confirms that nothing was logged.
  EXPECT_EQ(s->Write("abc", 3), 0);
  s->Flush();
}

}  // namespace
}  // namespace foot
