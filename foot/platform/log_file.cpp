/*
 * Holds one appending descriptor to a regular log file, opened without blocking, and sends each
 * entry to it with a single write; while no file is open, entries go to standard error or are
 * dropped, per the fallback.
 */
#include "foot/platform/log_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <system_error>

namespace foot::platform {

LogFile::~LogFile() {
  Close();
}

bool LogFile::Open(const std::string& path) {
  Close();
  if (path.empty()) return false;
  std::error_code ignored;
  std::filesystem::path parent = std::filesystem::path(path).parent_path();
  if (!parent.empty()) std::filesystem::create_directories(parent, ignored);
  // O_NONBLOCK: opening a FIFO for writing would otherwise wait for a reader forever.
  const int fd =
      ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0600);
  if (fd < 0) return false;
  struct stat st {};
  // A FIFO or device at the path is closed again and refused.
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return false;
  }
  const int flags = ::fcntl(fd, F_GETFL);
  // Blocking is restored, so later writes wait instead of failing with EAGAIN.
  if (flags >= 0) ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
  fd_ = fd;
  path_ = path;
  return true;
}

void LogFile::Close() {
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  path_.clear();
}

void LogFile::Write(const std::string& bytes) {
  if (fd_ < 0 && fallback_ == Fallback::Discard) return;
  int fd = fd_ >= 0 ? fd_ : STDERR_FILENO;
  ssize_t written = ::write(fd, bytes.data(), bytes.size());
  (void)written;
}

}  // namespace foot::platform
