#include "foot/platform/win32/file_handle.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <thread>
#include <vector>

#include "foot/platform/win32/file_handle_p.h"

namespace foot::platform {

namespace {

std::atomic<int64_t> lock_wait_ms{5000};

int SystemFlock(int fd, int operation) {
  return ::flock(fd, operation);
}

ssize_t SystemRead(int fd, void* buffer, std::size_t count) {
  return ::read(fd, buffer, count);
}

std::atomic<FlockCall> flock_call{&SystemFlock};
std::atomic<ReadCall> read_call{&SystemRead};
std::atomic<NoLockNotice> no_lock_notice{nullptr};
// Set once the notice has been given: it is given once per process.
std::atomic<bool> no_lock_noticed{false};

// Tells the no-lock notice, once per process, that name is used without a lock.
void NoteNoLock(const std::string& name, int error) {
  const NoLockNotice notice = no_lock_notice.load();
  if (notice == nullptr || no_lock_noticed.exchange(true)) return;
  notice(name, error);
}

// Takes the lock, waiting up to FileLockWait for another handle to let the file go. A file
// system that keeps no locks (NFS without a lock daemon, some FUSE mounts) answers ENOLCK,
// EOPNOTSUPP or ENOSYS: the file is then used without one rather than not at all.
bool TakeLock(int fd, int lock, const std::string& name) {
  const auto deadline = std::chrono::steady_clock::now() + FileLockWait();
  auto pause = std::chrono::milliseconds(1);
  while (flock_call.load(std::memory_order_relaxed)(fd, lock | LOCK_NB) != 0) {
    if (errno == EINTR) continue;
    if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) {
      NoteNoLock(name, errno);
      return true;
    }
    if (errno != EWOULDBLOCK || std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(pause);
    pause = std::min(pause * 2, std::chrono::milliseconds(50));
  }
  return true;
}

// Whether something other than a regular file or a folder lies at host (a FIFO, a
// device, a socket).
bool SpecialFileAt(const std::string& host) {
  struct stat st {};
  return ::stat(host.c_str(), &st) == 0 && !S_ISREG(st.st_mode) && !S_ISDIR(st.st_mode);
}

bool ClearNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  return flags >= 0 && ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) == 0;
}

int OpenFlags(uint32_t desired_access) {
  const bool read = (desired_access & GENERIC_READ) != 0;
  const bool write = (desired_access & GENERIC_WRITE) != 0;
  if (read && write) return O_RDWR;
  if (write) return O_WRONLY;
  return O_RDONLY;
}

}  // namespace

void SetFlockCall(FlockCall call) {
  flock_call.store(call != nullptr ? call : &SystemFlock);
}

void SetReadCall(ReadCall call) {
  read_call.store(call != nullptr ? call : &SystemRead);
}

void ResetNoLockNotice() {
  no_lock_noticed.store(false);
}

void SetNoLockNotice(NoLockNotice notice) {
  no_lock_notice.store(notice);
}

int DescriptorOfHandle(FileHandle handle) {
  // A handle is the descriptor plus 1, so that 0 is never valid.
  if (handle == 0 || handle == INVALID_HANDLE_VALUE || handle > INT_MAX) return -1;
  return static_cast<int>(handle - 1);
}

int CloseKeepingErrno(int fd) {
  const int saved = errno;
  const int result = ::close(fd);
  errno = saved;
  return result;
}

FileHandle HandleOfDescriptor(int fd) {
  return static_cast<FileHandle>(fd) + 1;
}

std::chrono::milliseconds FileLockWait() {
  return std::chrono::milliseconds(lock_wait_ms.load());
}

void SetFileLockWait(std::chrono::milliseconds wait) {
  lock_wait_ms.store(wait.count());
}

std::string SystemErrorText(int error) {
  if (error == 0) return {};
  if (error == FileInUse) return "File is in use by another process";
  if (error == NotRegularFile) return "Not a regular file";
  char buffer[256];
  return ::strerror_r(error, buffer, sizeof buffer);
}

bool FileNamesEqual(const std::string& a, const std::string& b) {
  return a == b;
}

std::string HostFileName(const std::string& name) {
  std::string host = name;
  std::replace(host.begin(), host.end(), '\\', '/');
  return host;
}

uint32_t GetFileAttributesA(const std::string& name) {
  struct stat st {};
  if (::stat(HostFileName(name).c_str(), &st) != 0) return INVALID_FILE_ATTRIBUTES;
  return S_ISDIR(st.st_mode) ? FILE_ATTRIBUTE_DIRECTORY : FILE_ATTRIBUTE_NORMAL;
}

FileHandle CreateFileA(const std::string& name, uint32_t desired_access, uint32_t share_mode,
                       uint32_t creation_disposition, uint32_t flags_and_attributes) {
  if ((desired_access & ~(GENERIC_READ | GENERIC_WRITE)) != 0) return INVALID_HANDLE_VALUE;
  int flags = OpenFlags(desired_access) | O_CLOEXEC;
  if (creation_disposition == CREATE_ALWAYS) {
    flags |= O_CREAT;  // emptied below, once the lock is held
  } else if (creation_disposition != OPEN_EXISTING) {
    return INVALID_HANDLE_VALUE;
  }
  const std::string host = HostFileName(name);
  int fd = -1;
  do {
    // Opened without blocking, so that a FIFO with nobody at its other end cannot hold the
    // open; only a regular file is kept, and it then reads and writes blocking as usual.
    fd = ::open(host.c_str(), flags | O_NONBLOCK | O_NOCTTY, 0666);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    // A socket, or a FIFO opened for writing with no reader, is refused by the open itself.
    if (errno == ENXIO && SpecialFileAt(host)) errno = NotRegularFile;
    return INVALID_HANDLE_VALUE;
  }
  struct stat st {};
  const bool writes = (flags & O_ACCMODE) != O_RDONLY;
  const int lock = share_mode == 0 && writes ? LOCK_EX : LOCK_SH;
  bool ok = ::fstat(fd, &st) == 0;
  if (ok && S_ISDIR(st.st_mode)) {
    errno = EISDIR;
    ok = false;
  } else if (ok && !S_ISREG(st.st_mode)) {
    errno = NotRegularFile;
    ok = false;
  }
  ok = ok && ClearNonBlocking(fd) && TakeLock(fd, lock, name);
  if (ok && creation_disposition == CREATE_ALWAYS && st.st_size != 0) {
    ok = writes ? ::ftruncate(fd, 0) == 0 : ::truncate(host.c_str(), 0) == 0;
  }
  if (!ok) {
    CloseKeepingErrno(fd);
    return INVALID_HANDLE_VALUE;
  }
  if ((flags_and_attributes & FILE_FLAG_SEQUENTIAL_SCAN) != 0) {
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
  }
  return HandleOfDescriptor(fd);
}

bool ReadFile(FileHandle handle, void* buffer, int32_t count, int32_t& done) {
  done = 0;
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0 || count < 0) {
    errno = fd < 0 ? EBADF : EINVAL;
    return false;
  }
  // One read() moves at most 0x7FFFF000 bytes and may stop short (a signal, a network
  // file system), so reads go on until count bytes or the end of the file.
  const int saved_errno = errno;
  auto* bytes = static_cast<uint8_t*>(buffer);
  const auto total = static_cast<std::size_t>(count);
  const ReadCall read_some = read_call.load(std::memory_order_relaxed);
  std::size_t got = 0;
  while (got < total) {
    const ssize_t n = read_some(fd, bytes + got, total - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && got == 0) return false;
    if (n < 0) {
      done = static_cast<int32_t>(got);  // errno says why the rest could not be read
      return true;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  done = static_cast<int32_t>(got);
  errno = saved_errno;  // the end of the file is no failure: a retried signal leaves no trace
  return true;
}

bool WriteFile(FileHandle handle, const void* buffer, int32_t count, int32_t& done) {
  done = 0;
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0 || count < 0) {
    errno = fd < 0 ? EBADF : EINVAL;
    return false;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  std::size_t written = 0;
  const auto total = static_cast<std::size_t>(count);
  while (written < total) {
    const ssize_t n = ::write(fd, bytes + written, total - written);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && written == 0) return false;
    if (n <= 0) break;  // errno says why the rest was refused
    written += static_cast<std::size_t>(n);
  }
  done = static_cast<int32_t>(written);
  return true;
}

uint32_t SetFilePointer(FileHandle handle, int32_t distance, uint32_t move_method) {
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0) return INVALID_SET_FILE_POINTER;
  int64_t base = 0;
  if (move_method == FILE_CURRENT) {
    base = ::lseek(fd, 0, SEEK_CUR);
  } else if (move_method == FILE_END) {
    struct stat st {};
    base = ::fstat(fd, &st) == 0 ? st.st_size : -1;
  } else if (move_method != FILE_BEGIN) {
    return INVALID_SET_FILE_POINTER;
  }
  if (base < 0) return INVALID_SET_FILE_POINTER;
  const int64_t target = base + distance;
  if (target < 0 || target > INT32_MAX) return INVALID_SET_FILE_POINTER;
  if (::lseek(fd, static_cast<off_t>(target), SEEK_SET) < 0) return INVALID_SET_FILE_POINTER;
  return static_cast<uint32_t>(target);
}

bool SetEndOfFile(FileHandle handle) {
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0) return false;
  const off_t position = ::lseek(fd, 0, SEEK_CUR);
  return position >= 0 && ::ftruncate(fd, position) == 0;
}

bool FlushFileBuffers(FileHandle handle) {
  const int fd = DescriptorOfHandle(handle);
  if (fd < 0) return false;
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags < 0 || (flags & O_ACCMODE) == O_RDONLY) return false;
  return ::fsync(fd) == 0;
}

bool CloseHandle(FileHandle handle) {
  const int fd = DescriptorOfHandle(handle);
  return fd >= 0 && ::close(fd) == 0;
}

uint32_t GetCurrentDirectoryA(uint32_t buffer_length, char* buffer) {
  std::vector<char> path(256);
  while (::getcwd(path.data(), path.size()) == nullptr) {
    if (errno != ERANGE) return 0;
    path.resize(path.size() * 2);
  }
  const std::size_t length = std::strlen(path.data());
  if (length >= UINT32_MAX) return 0;
  if (buffer == nullptr || length + 1 > buffer_length) return static_cast<uint32_t>(length + 1);
  std::memcpy(buffer, path.data(), length + 1);
  return static_cast<uint32_t>(length);
}

}  // namespace foot::platform
