// Loaded with LD_PRELOAD into the foot program by the fault tests, to make a machine's
// failures happen on demand. Each is chosen by an environment variable:
//
//   FOOT_FAULT_FSYNC=file|folder   fsync of a regular file, or of a folder, fails with EIO
//   FOOT_FAULT_FSYNC=size:N        fsync of a regular file of exactly N bytes fails with EIO
//   FOOT_FAULT_FSYNC=noop          fsync and fdatasync succeed without flushing anything
//                                  (the benchmark's reference)
//   FOOT_FAULT_NO_TMPFILE=1        the file system has no unnamed files (O_TMPFILE fails)
//   FOOT_FAULT_NO_SPACE=1          every write to a regular file fails with ENOSPC
//   FOOT_FAULT_STOP=SIGNAL@POINT   the process gets SIGNAL (INT, TERM or HUP) at POINT:
//                                  write:N  right after the write that takes the bytes
//                                           written to regular files past N
//                                  fsync    just before a regular file is flushed
//                                  link     just after a file is given a name by linkat
//                                  rename   just before a rename
//                                  (each of these three may end in :K, the K-th such
//                                  call of the process, counted from 1; else the first)
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdlib>
#include <cstring>

namespace {

template <typename Function>
Function Next(const char* name) {
  return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

bool Is(const char* variable, const char* value) {
  const char* set = std::getenv(variable);
  return set != nullptr && std::strcmp(set, value) == 0;
}

struct Stop {
  int signal_number = 0;
  const char* point = "";
  long long after_bytes = -1;
};

// Calls so far of each point a stop may be asked for.
std::atomic<long long> fsync_calls{0};
std::atomic<long long> link_calls{0};
std::atomic<long long> rename_calls{0};

Stop StopRequested() {
  Stop stop;
  const char* set = std::getenv("FOOT_FAULT_STOP");
  if (set == nullptr) return stop;
  const char* at = std::strchr(set, '@');
  if (at == nullptr) return stop;
  const std::size_t name_length = static_cast<std::size_t>(at - set);
  if (name_length == 3 && std::strncmp(set, "INT", 3) == 0) stop.signal_number = SIGINT;
  if (name_length == 4 && std::strncmp(set, "TERM", 4) == 0) stop.signal_number = SIGTERM;
  if (name_length == 3 && std::strncmp(set, "HUP", 3) == 0) stop.signal_number = SIGHUP;
  stop.point = at + 1;
  if (std::strncmp(stop.point, "write:", 6) == 0) stop.after_bytes = std::atoll(stop.point + 6);
  return stop;
}

// Counts a call of Point and raises the requested signal when the request is for it: the
// point alone means its first call, "POINT:K" its K-th.
void StopAt(const char* point, std::atomic<long long>& calls) {
  const long long call = ++calls;
  const Stop stop = StopRequested();
  if (stop.signal_number == 0) return;
  const std::size_t length = std::strlen(point);
  if (std::strncmp(stop.point, point, length) != 0) return;
  const char* count = stop.point + length;
  const long long wanted = *count == '\0' ? 1 : *count == ':' ? std::atoll(count + 1) : 0;
  if (call == wanted) ::raise(stop.signal_number);
}

bool IsRegular(int fd) {
  struct stat st {};
  return ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
}

// The size of FOOT_FAULT_FSYNC=size:N, or -1.
long long FailingSize() {
  const char* set = std::getenv("FOOT_FAULT_FSYNC");
  if (set == nullptr || std::strncmp(set, "size:", 5) != 0) return -1;
  return std::atoll(set + 5);
}

bool FailsFlush(int fd) {
  struct stat st {};
  if (::fstat(fd, &st) != 0) return false;
  return (S_ISREG(st.st_mode) && Is("FOOT_FAULT_FSYNC", "file")) ||
         (S_ISREG(st.st_mode) && st.st_size == FailingSize()) ||
         (S_ISDIR(st.st_mode) && Is("FOOT_FAULT_FSYNC", "folder"));
}

bool FlushesNothing() {
  return Is("FOOT_FAULT_FSYNC", "noop");
}

std::atomic<long long> written_to_files{0};

int OpenWith(const char* name, const char* path, int flags, mode_t mode) {
  if ((flags & O_TMPFILE) == O_TMPFILE && Is("FOOT_FAULT_NO_TMPFILE", "1")) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return Next<int (*)(const char*, int, ...)>(name)(path, flags, mode);
}

}  // namespace

extern "C" {

int fsync(int fd) {
  if (IsRegular(fd)) StopAt("fsync", fsync_calls);
  if (FailsFlush(fd)) {
    errno = EIO;
    return -1;
  }
  if (FlushesNothing()) return 0;
  return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  if (FailsFlush(fd)) {
    errno = EIO;
    return -1;
  }
  if (FlushesNothing()) return 0;
  return Next<int (*)(int)>("fdatasync")(fd);
}

ssize_t write(int fd, const void* buffer, size_t count) {
  if (fd > STDERR_FILENO && Is("FOOT_FAULT_NO_SPACE", "1") && IsRegular(fd)) {
    errno = ENOSPC;
    return -1;
  }
  const ssize_t n = Next<ssize_t (*)(int, const void*, size_t)>("write")(fd, buffer, count);
  if (n > 0 && fd > STDERR_FILENO && IsRegular(fd)) {
    const long long before = written_to_files.fetch_add(n);
    const Stop stop = StopRequested();
    if (stop.after_bytes >= 0 && before <= stop.after_bytes && before + n > stop.after_bytes) {
      ::raise(stop.signal_number);
    }
  }
  return n;
}

int open(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const auto mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return OpenWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  va_list args;
  va_start(args, flags);
  const auto mode = static_cast<mode_t>(va_arg(args, int));
  va_end(args);
  return OpenWith("open64", path, flags, mode);
}

int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path, int flags) {
  const int result = Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
      old_dir, old_path, new_dir, new_path, flags);
  if (result == 0) StopAt("link", link_calls);
  return result;
}

int rename(const char* old_path, const char* new_path) {
  StopAt("rename", rename_calls);
  return Next<int (*)(const char*, const char*)>("rename")(old_path, new_path);
}

}  // extern "C"
