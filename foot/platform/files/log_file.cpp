#include "foot/platform/files/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace foot::platform {

namespace {

// Opens path for appending without blocking; -1 unless it is a regular file.
int OpenRegular(const std::string& path, struct stat& st) {
  // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a reader forever.
  int fd = -1;
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK,
                0600);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return -1;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return -1;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  return fd;
}

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

}  // namespace

LogFile::~LogFile() {
  Close();
}

bool LogFile::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  struct stat st {};
  const int fd = OpenRegular(path, st);
  if (fd < 0) return false;
  fd_ = fd;
  path_ = path;
  size_ = static_cast<std::uint64_t>(st.st_size);
  RotateIfFull(0);
  return true;
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
  size_ = 0;
}

void LogFile::Write(const std::string& bytes) {
  if (fd_ < 0 && fallback_ == Fallback::Discard) return;
  if (fd_ >= 0) RotateIfFull(bytes.size());
  int fd = fd_ >= 0 ? fd_ : STDERR_FILENO;
  // The whole entry, through interruptions and short writes; what cannot be written is
  // dropped, as the log has no one to tell.
  std::size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  if (fd == fd_) size_ += written;
}

// A file that has reached the limit (incoming 0: at open), or that this entry would take
// past it. An empty file is never full, so an oversized entry does not empty ".1".
bool LogFile::Full(std::uint64_t incoming) const {
  return size_ > 0 && size_ + (incoming > 0 ? incoming : 1) > limit_;
}

void LogFile::RotateIfFull(std::uint64_t incoming) {
  // A second pass covers a new file, started by another process, that is full already.
  for (int pass = 0; pass < 2 && Full(incoming); ++pass) {
    // Other processes may append to the same file: the count is only a hint.
    struct stat own {};
    if (::fstat(fd_, &own) != 0) return;
    size_ = static_cast<std::uint64_t>(own.st_size);
    if (!Full(incoming)) return;
    // Only the regular file this object has open is moved. When the name now holds another
    // file (another process moved ours aside and started a new one), that file is used as
    // it is; when the name is a link, nothing is moved and the file grows on.
    struct stat named {};
    if (::lstat(path_.c_str(), &named) == 0) {
      if (S_ISLNK(named.st_mode)) return;
      if (SameFile(named, own) && std::rename(path_.c_str(), (path_ + ".1").c_str()) != 0) return;
    }
    struct stat fresh {};
    const int fd = OpenRegular(path_, fresh);
    if (fd < 0) return;
    ::close(fd_);
    fd_ = fd;
    size_ = static_cast<std::uint64_t>(fresh.st_size);
  }
}

}  // namespace foot::platform
