// A picture file opened to be read: whole, in parts, or only its first and last bytes.
#pragma once

#include <sys/stat.h>

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>

#include "foot/formats.h"
#include "foot/formats/format_detection_p.h"
#include "foot/platform/win32/memory_block.h"

namespace foot::formats {

// A file's bytes: Size bytes at Data (none for an empty file).
struct FileBytes {
  platform::MemBlock data;
  std::size_t size = 0;
  FileIdentity status;  // the file's size, times, device and inode, when it was opened
};

// A regular file opened to be read whole: anything else (a folder, a FIFO, a device, a
// socket) is refused before it could block a read, the file opened without waiting and
// checked before its first byte is read, and a file of more than max_bytes bytes is
// refused unread. Throws Exception naming the file and the reason.
class InputFile {
 public:
  InputFile(const std::string& file_name, uint64_t max_bytes);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // Its size, times, device and inode when it was opened (no hash).
  uint64_t Length() const { return status_.size; }
  const FileIdentity& Status() const { return status_; }
  // Its bytes, in a scratch block (huge pages where it is large: a fresh block's first
  // write faults once per 2 MB, not once per 4 KB).
  FileBytes ReadAll();
  // Its first and last bytes and its length, for detection: a few bytes of any file.
  FileHead ReadHead();
  // Reads up to Count bytes at Offset, without moving the file's position: the bytes read
  // (fewer where the file became shorter).
  std::size_t ReadAt(uint64_t offset, uint8_t* into, std::size_t count);
  // The identity of the file (IdentityOf of it read whole) when its first bytes were read
  // into Parts, in order from its first byte: they are hashed, then the bytes after them
  // are read and hashed a piece at a time.
  FileIdentity IdentityAfter(std::initializer_list<std::span<const uint8_t>> parts);

 private:
  [[noreturn]] void Fail(int error);
  [[noreturn]] void Fail(const std::string& reason);

  std::string file_name_;
  int fd_ = -1;
  FileIdentity status_;
};

// A file's status as FileIdentity keeps it, taken now (no hash).
FileIdentity StatusOf(const struct stat& info);

// The identity of bytes read from a file (FileIdentity): their status and hash.
FileIdentity IdentityOf(const FileBytes& bytes);

// The most bytes a file of a picture of max_pixels pixels can need: 4 bytes a pixel and
// 64 MiB for headers, metadata and a compression that made it larger.
uint64_t MaxFileBytes(uint64_t max_pixels);

}  // namespace foot::formats
