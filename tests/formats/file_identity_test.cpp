// A file's identity as read: what a build tool keeps to know later whether the file there
// still holds the bytes that were decoded.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/support/exception.h"
#include "test_support.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

int64_t ModificationNs(const std::string& path) {
  const auto since_epoch = fs::last_write_time(path).time_since_epoch();
  const auto file_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(since_epoch);
  // file_time_type counts from its own epoch; the system clock's differs by a constant.
  const auto shift = std::chrono::duration_cast<std::chrono::nanoseconds>(
      fs::file_time_type::clock::now().time_since_epoch() -
      std::chrono::system_clock::now().time_since_epoch());
  return (file_ns - shift).count();
}

TEST(FileIdentity, TheDecodedBytesAreTheOnesIdentified) {
  test::TempDir dir;
  const std::string path = dir.File("face.bmp");
  const std::vector<uint8_t> bytes = test::BuildBmp({3, 2, true, 24, std::vector<uint8_t>(18, 7)});
  test::WriteFile(path, bytes);
  std::vector<uint8_t> block(3 * 2 * 4);
  const PixelBlockFor allocate = [&](int32_t, int32_t) { return block.data(); };
  ReadOptions options;
  options.identify = true;
  const DecodedImage decoded = DecodeImage(path, allocate, options);
  EXPECT_EQ(decoded.source.size, bytes.size());
  // Within a microsecond: file_time_type and system_clock need not share a tick.
  EXPECT_NEAR(static_cast<double>(decoded.source.mtime_ns),
              static_cast<double>(ModificationNs(path)), 1e3);
  EXPECT_EQ(IdentifyFile(path), decoded.source);
  EXPECT_TRUE(FileStillHolds(path, decoded.source));
  // One byte of another value, the size and time kept: another identity.
  std::vector<uint8_t> changed = bytes;
  changed.back() ^= 1;
  const fs::file_time_type time = fs::last_write_time(path);
  test::WriteFile(path, changed);
  fs::last_write_time(path, time);
  const FileIdentity now = IdentifyFile(path);
  EXPECT_EQ(now.size, decoded.source.size);
  EXPECT_EQ(now.mtime_ns, decoded.source.mtime_ns);
  EXPECT_NE(now.hash, decoded.source.hash);
  EXPECT_FALSE(FileStillHolds(path, decoded.source));
  EXPECT_TRUE(FileStillHolds(path, now));
  EXPECT_FALSE(FileStillHolds(dir.File("missing.bmp"), now));
  // Without asking, nothing is identified.
  EXPECT_EQ(DecodeImage(path, allocate).source, FileIdentity{});
  EXPECT_THROW(IdentifyFile(dir.File("missing.bmp")), Exception);
}

// A ".f" file is read straight into the block, and its identity is still that of every
// byte of the file (bytes after the pixels included); with facts_only its pixels are not
// read, and no block is asked for, while every other format is decoded whole.
TEST(FileIdentity, FootFilesReadIntoTheBlockAreIdentifiedWhole) {
  test::TempDir dir;
  const std::string foot_file = dir.File("sprite.f");
  const std::vector<uint8_t> pixels = test::CountingBytes(3 * 2 * 4, 9);
  std::vector<uint8_t> bytes = test::BuildFootFile(3, 2, 6, 24, 12, 0, pixels);
  bytes.insert(bytes.end(), {1, 2, 3});  // a ".f" file may be longer than its picture
  test::WriteFile(foot_file, bytes);
  const std::string bmp_file = dir.File("face.bmp");
  test::WriteFile(bmp_file, test::BuildBmp({3, 2, true, 24, std::vector<uint8_t>(18, 7)}));
  for (const bool facts_only : {false, true}) {
    SCOPED_TRACE(facts_only ? "facts only" : "pixels");
    std::vector<uint8_t> block(3 * 2 * 4, 0xA5);
    int allocations = 0;
    const PixelBlockFor allocate = [&](int32_t, int32_t) {
      ++allocations;
      return block.data();
    };
    ReadOptions options;
    options.identify = true;
    options.facts_only = facts_only;
    const DecodedImage decoded = DecodeImage(foot_file, allocate, options);
    EXPECT_EQ(decoded.width, 3);
    EXPECT_EQ(decoded.height, 2);
    EXPECT_EQ(decoded.source.size, bytes.size());
    EXPECT_EQ(decoded.source, IdentifyFile(foot_file));
    EXPECT_EQ(allocations, facts_only ? 0 : 1);
    EXPECT_EQ(block, facts_only ? std::vector<uint8_t>(3 * 2 * 4, 0xA5) : pixels);
    allocations = 0;
    DecodeImage(bmp_file, allocate, options);
    EXPECT_EQ(allocations, 1);
  }
}

// The status vouches for the bytes only when it changed well before the file was read:
// seen here by an identity whose hash is wrong, which only a read can find out.
TEST(FileIdentity, ASettledStatusSparesTheRead) {
  test::TempDir dir;
  const std::string path = dir.File("face.bmp");
  test::WriteFile(path, test::BuildBmp({2, 2, true, 24, std::vector<uint8_t>(12, 9)}));
  FileIdentity identity = IdentifyFile(path);
  identity.hash ^= 1;
  EXPECT_FALSE(FileStillHolds(path, identity)) << "changed just before it was read: read again";
  identity.opened_ns = identity.ctime_ns + int64_t{3} * 1000000000;
  EXPECT_TRUE(FileStillHolds(path, identity)) << "settled long before: the status vouches";
  identity.inode += 1;  // another file of the same size and times (cp -p)
  EXPECT_FALSE(FileStillHolds(path, identity));
}

}  // namespace
}  // namespace foot
