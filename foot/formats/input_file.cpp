#include "foot/formats/input_file_p.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

// XXH3 compiled here, from the header alone: nothing more for a program to link.
#define XXH_INLINE_ALL
#include <xxhash.h>

#include "foot/formats/format_errors_p.h"
#include "foot/platform/win32/file_handle.h"

namespace foot::formats {

namespace {

class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

[[noreturn]] void RefuseWithErrno(const std::string& file_name, int error) {
  if (error == ENOENT) RefuseRead(file_name, "no such file");
  RefuseRead(file_name, platform::SystemErrorText(error));
}

}  // namespace

FileIdentity IdentityOf(const FileBytes& bytes) {
  FileIdentity identity;
  identity.size = bytes.size;
  identity.mtime_ns = bytes.mtime_ns;
  identity.hash = XXH3_64bits(bytes.data.get(), bytes.size);
  return identity;
}

uint64_t MaxFileBytes(uint64_t max_pixels) {
  constexpr uint64_t Slack = uint64_t{64} << 20;
  return max_pixels > (UINT64_MAX - Slack) / 4 ? UINT64_MAX : max_pixels * 4 + Slack;
}

FileBytes ReadInputFile(const std::string& file_name, uint64_t max_bytes) {
  const std::string host_name = platform::HostFileName(file_name);
  int fd;
  do {
    // O_NONBLOCK: the open of a FIFO without a writer returns at once instead of waiting.
    fd = ::open(host_name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) RefuseWithErrno(file_name, errno);
  const Descriptor file(fd);
  struct stat info {};
  if (::fstat(fd, &info) != 0) RefuseWithErrno(file_name, errno);
  if (S_ISDIR(info.st_mode)) RefuseRead(file_name, "it is a folder");
  if (!S_ISREG(info.st_mode)) RefuseRead(file_name, "not a regular file");
  const auto length = static_cast<uint64_t>(info.st_size);
  if (length > max_bytes) {
    RefuseRead(file_name, "the file is " + std::to_string(length) + " bytes, more than a picture" +
                              " within the pixel limit needs (" + std::to_string(max_bytes) + ")");
  }
  FileBytes bytes;
  bytes.data.reset(static_cast<uint8_t*>(platform::AllocScratch(static_cast<std::size_t>(length))));
  std::size_t done = 0;
  while (done < length) {
    const ssize_t got =
        ::read(fd, bytes.data.get() + done, static_cast<std::size_t>(length) - done);
    if (got < 0) {
      if (errno == EINTR) continue;
      RefuseWithErrno(file_name, errno);
    }
    if (got == 0) break;  // the file became shorter while it was read
    done += static_cast<std::size_t>(got);
  }
  bytes.size = done;
  bytes.mtime_ns = static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
  return bytes;
}

}  // namespace foot::formats
