/*
 * Opens a picture file without waiting, refuses anything but a regular file within a byte limit,
 * and reads it whole, at offsets, or as its first and last bytes. The constructor takes one status
 * snapshot through StatusOf, and ReadAll and ReadHead size their reads from it. Every refusal
 * names the file through RefuseRead. IdentityOf and IdentityAfter add an XXH3 hash of the bytes
 * actually read, with that count as the size.
 */
#include "foot/formats/input_file_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <vector>

// XXH3 compiled here, from the header alone: nothing more for a program to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "foot/formats/format_errors_p.h"
#include "foot/platform/win32/file_handle.h"

namespace foot::formats {

namespace {

[[noreturn]] void RefuseWithErrno(const std::string& file_name, int error) {
  // A missing file gets a short fixed reason; any other errno gets the platform's text for it.
  if (error == ENOENT) RefuseRead(file_name, "no such file");
  RefuseRead(file_name, platform::SystemErrorText(error));
}

}  // namespace

FileIdentity StatusOf(const struct stat& info) {
  auto ns = [](const timespec& time) {
    return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
  };
  // The moment the status was taken, kept as opened_ns beside the file's own mtime and ctime.
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME, &now);
  FileIdentity status;
  status.size = static_cast<uint64_t>(info.st_size);
  status.mtime_ns = ns(info.st_mtim);
  status.device = static_cast<uint64_t>(info.st_dev);
  status.inode = static_cast<uint64_t>(info.st_ino);
  status.ctime_ns = ns(info.st_ctim);
  status.opened_ns = ns(now);
  return status;
}

FileIdentity IdentityOf(const FileBytes& bytes) {
  FileIdentity identity = bytes.status;
  // The count of bytes hashed replaces the opened size, so a file that shrank while it was read
  // reports what was hashed.
  identity.size = bytes.size;
  identity.hash = XXH3_64bits(bytes.data.get(), bytes.size);
  return identity;
}

uint64_t MaxFileBytes(uint64_t max_pixels) {
  constexpr uint64_t Slack = uint64_t{64} << 20;
  // The guard keeps max_pixels * 4 + Slack from wrapping. For example, 100,000,000 pixels gives
  // 400,000,000 + 67,108,864 = 467,108,864 bytes, and a larger count can saturate at UINT64_MAX.
  return max_pixels > (UINT64_MAX - Slack) / 4 ? UINT64_MAX : max_pixels * 4 + Slack;
}

InputFile::InputFile(const std::string& file_name, uint64_t max_bytes) : file_name_(file_name) {
  const std::string host_name = platform::HostFileName(file_name);
  do {
    // O_NONBLOCK: the open of a FIFO without a writer returns at once instead of waiting.
    fd_ = ::open(host_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd_ < 0 && errno == EINTR);
  if (fd_ < 0) RefuseWithErrno(file_name, errno);
  struct stat info {};
  // From here on, refusals go through Fail, which closes fd_ and sets it to -1 so the destructor
  // does not close it again.
  if (::fstat(fd_, &info) != 0) Fail(errno);
  if (S_ISDIR(info.st_mode)) Fail("it is a folder");
  // The type is checked on the opened descriptor, so a FIFO, device or socket is refused before
  // any read.
  if (!S_ISREG(info.st_mode)) Fail("not a regular file");
  status_ = StatusOf(info);
  if (status_.size > max_bytes) {
    Fail("the file is " + std::to_string(status_.size) + " bytes, more than a picture" +
         " within the pixel limit needs (" + std::to_string(max_bytes) + ")");
  }
}

InputFile::~InputFile() {
  if (fd_ >= 0) ::close(fd_);
}

void InputFile::Fail(int error) {
  ::close(fd_);
  fd_ = -1;
  RefuseWithErrno(file_name_, error);
}

void InputFile::Fail(const std::string& reason) {
  ::close(fd_);
  fd_ = -1;
  RefuseRead(file_name_, reason);
}

FileBytes InputFile::ReadAll() {
  FileBytes bytes;
  const uint64_t length = status_.size;
  // The block is sized from the opened size: bytes added after opening are not read.
  bytes.data.reset(static_cast<uint8_t*>(platform::AllocScratch(static_cast<std::size_t>(length))));
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::read(fd_, bytes.data.get() + done, static_cast<std::size_t>(length) - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      RefuseWithErrno(file_name_, errno);
    }
    // On an early end, size records only the bytes received.
    if (got == 0) break;  // the file became shorter while it was read
    done += static_cast<std::size_t>(got);
  }
  bytes.size = done;
  bytes.status = status_;
  return bytes;
}

std::size_t InputFile::ReadAt(uint64_t offset, uint8_t* into, std::size_t count) {
  std::size_t done = 0;
  while (done < count) {
    // pread at offset + done leaves the file position alone, so calls can mix with ReadAll.
    const ssize_t got = ::pread(fd_, into + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      RefuseWithErrno(file_name_, errno);
    }
    if (got == 0) break;  // the file became shorter
    done += static_cast<std::size_t>(got);
  }
  return done;
}

FileHead InputFile::ReadHead() {
  FileHead head;
  head.length = status_.size;
  head.first_size = ReadAt(0, head.first, std::min<uint64_t>(head.length, FileHead::FirstSize));
  const std::size_t last = std::min<uint64_t>(head.length, FileHead::LastSize);
  // When the file is shorter than LastSize, last equals the length, so this read starts at 0 and
  // repeats the first bytes.
  head.last_size = ReadAt(head.length - last, head.last, last);
  return head;
}

FileIdentity InputFile::IdentityAfter(std::initializer_list<std::span<const uint8_t>> parts) {
  struct StateFree {
    void operator()(XXH3_state_t* state) const { XXH3_freeState(state); }
  };
  const std::unique_ptr<XXH3_state_t, StateFree> state(XXH3_createState());
  if (!state) throw std::bad_alloc();
  XXH3_64bits_reset(state.get());
  uint64_t read = 0;
  for (const std::span<const uint8_t> part : parts) {
    XXH3_64bits_update(state.get(), part.data(), part.size());
    // The parts count as already read, so reading from the file resumes after them.
    read += part.size();
  }
  constexpr std::size_t Piece = std::size_t{1} << 20;
  std::vector<uint8_t> piece(Piece);
  for (;;) {
    const std::size_t got = ReadAt(read, piece.data(), piece.size());
    // The loop stops only at end of file, not at the opened size, so a file that grew is hashed to
    // its new end.
    if (got == 0) break;
    XXH3_64bits_update(state.get(), piece.data(), got);
    read += got;
  }
  FileIdentity identity = status_;
  identity.size = read;
  identity.hash = XXH3_64bits_digest(state.get());
  return identity;
}

}  // namespace foot::formats
