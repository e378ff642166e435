// Which format a file is: found from its first bytes, its length and its last bytes, never
// by reading it whole; a ".f" header taken only when the whole header and the file's
// length hold together, and a damaged ".f" that is no other format refused with its fault.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "bitmap_builder.h"
#include "foot/formats.h"
#include "foot/support/exception.h"
#include "formats_test_support.h"
#include "test_support.h"

namespace foot {
namespace {

using Bytes = std::vector<uint8_t>;

// A sparse file of Length bytes (no disk taken) that starts with Head and ends with Tail.
void WriteSparseFile(const std::string& name, uint64_t length, const Bytes& head,
                     const Bytes& tail) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(length)), 0);
  ASSERT_EQ(::pwrite(fd, head.data(), head.size(), 0), static_cast<ssize_t>(head.size()));
  ASSERT_EQ(::pwrite(fd, tail.data(), tail.size(), static_cast<off_t>(length - tail.size())),
            static_cast<ssize_t>(tail.size()));
  ::close(fd);
}

// The TGA 2.0 footer with no extension or developer area.
Bytes TgaFooter() {
  Bytes footer(8, 0);
  for (const char c : std::string("TRUEVISION-XFILE."))
    footer.push_back(static_cast<uint8_t>(c));
  footer.push_back(0);
  return footer;
}

TEST(FormatDetection, HugeFilesAreKnownByTheirFirstAndLastBytes) {
  constexpr uint64_t Length = uint64_t{100} << 30;
  // A 2 x 2 true-colour TGA header, 24-bit, and a ".f" header of 2 x 2.
  const Bytes tga = {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0, 2, 0, 24, 0};
  const Bytes foot = test::BuildFootFile(2, 2, 4, 16, 8, 0, Bytes(16, 1));
  const struct {
    const char* name;
    Bytes head;
    Bytes tail;
    ImageFormat format;
  } cases[] = {
      {"BMP", {'B', 'M', 1, 2, 3}, {0}, ImageFormat::Bmp},
      {"TGA with its footer", tga, TgaFooter(), ImageFormat::Tga},
      {".f", foot, {0}, ImageFormat::Foot},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    test::TempDir dir;
    const std::string name = dir.File("huge.picture");
    WriteSparseFile(name, Length, c.head, c.tail);
    try {
      EXPECT_EQ(DetectImageFormat(name), c.format);
    } catch (const std::bad_alloc&) {
      ADD_FAILURE() << "std::bad_alloc";
    } catch (const Exception& e) {
      ADD_FAILURE() << e.Message;
    }
    // Decoding refuses a file larger than any picture within the pixel limit, unread.
    try {
      DecodeImage(name, [](int32_t, int32_t) -> uint8_t* { return nullptr; });
      ADD_FAILURE() << "decoded";
    } catch (const Exception& e) {
      EXPECT_NE(e.Message.find("more than a picture within the pixel limit needs"),
                std::string::npos)
          << e.Message;
    }
  }
}

// Damaged ".f" files that are no other format either keep their reasons.
TEST(FormatDetection, DamagedFootFilesAreRefusedWithTheirFault) {
  const struct {
    Bytes file;
    const char* reason;
  } cases[] = {
      {test::BuildFootFile(2, 2, 5, 16, 8, 0, Bytes(16)),
       "pixel count does not match width and height"},
      {test::BuildFootFile(2, 2, 4, 12, 8, 0, Bytes(16)), "byte size does not match pixel count"},
      {test::BuildFootFile(2, 2, 4, 16, 8, 0, Bytes(15)), "file shorter than its header declares"},
      {test::BuildFootFile(40000, 40000, 0, 0, 160000, 0, Bytes(16)), "image too large"},
  };
  for (const auto& c : cases) {
    const test::ReadOutcome read = test::DecodeBytes(c.file, "bad.f");
    EXPECT_EQ(read.allocations, 0);
    EXPECT_NE(read.message.find("\": foot: " + std::string(c.reason) + "."), std::string::npos)
        << read.message;
  }
}

}  // namespace
}  // namespace foot
