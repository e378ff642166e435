// Loaded with LD_PRELOAD into the foot program by the fault tests, to make a machine's
// failures happen on demand. Each is chosen by an environment variable:
//
//   FOOT_FAULT_FSYNC=file|folder   fsync of a regular file, or of a folder, fails with EIO
//   FOOT_FAULT_FSYNC=size:N        fsync of a regular file of exactly N bytes fails with EIO
//   FOOT_FAULT_FSYNC=noop          fsync and fdatasync succeed without flushing anything
//                                  (the benchmark's reference)
//   FOOT_FAULT_NO_TMPFILE=1        the file system has no unnamed files (O_TMPFILE fails)
//   FOOT_FAULT_NO_SPACE=1          every write to a regular file fails with ENOSPC
//   FOOT_FAULT_STOP=SIGNAL@POINT   the process gets SIGNAL (INT, TERM or HUP) at POINT, twice
//                                  when SIGNAL ends in x2 (TERMx2: a stop that a program
//                                  defers, then the one that ends it at once):
//                                  write:N  right after the write that takes the bytes
//                                           written to regular files past N
//                                  fsync    just before a regular file is flushed
//                                  link     just after a file is given a name by linkat
//                                  rename   just before a rename
//                                  (each of these three may end in :K, the K-th such
//                                  call of the process, counted from 1; else the first)
//   FOOT_FAULT_FAIL=KIND:N:ERROR   the N-th call of KIND (counted from 1) fails with ERROR
//                                  (EIO, ENOSPC, EINTR or any errno name), or with HALF
//                                  (read and write) moves only half its count. KIND is
//                                  open (open, open64, openat, __open_2, ...), read
//                                  (read, __read_chk), write, fsync (fsync, fdatasync),
//                                  link (linkat), rename (rename, renameat, renameat2) or
//                                  close. A failed close still releases the descriptor, as
//                                  Linux's does.
//   FOOT_FAULT_SHORT=KIND:K        every read (KIND read) or write (KIND write) moves at
//                                  most K bytes
//   FOOT_FAULT_COUNTS=FILE         at exit, FILE gets a line "KIND COUNT" for each kind and,
//                                  when FOOT_FAULT_FAIL's call came, "failed KIND PATH" with
//                                  the absolute path of the file or folder it concerned
//
// Counted are the program's own calls on regular files and folders: not those on standard
// input, output and error, pipes and the like, nor those under /proc, /sys and /dev.
#include <dlfcn.h>
#include <fcntl.h>
#include <limits.h>
#include <pthread.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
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
  int times = 1;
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
  std::size_t name_length = static_cast<std::size_t>(at - set);
  if (name_length > 2 && std::strncmp(at - 2, "x2", 2) == 0) {
    stop.times = 2;
    name_length -= 2;
  }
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
  if (call != wanted) return;
  for (int i = 0; i < stop.times; ++i)
    ::raise(stop.signal_number);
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

// The kinds of call that FOOT_FAULT_FAIL, FOOT_FAULT_SHORT and FOOT_FAULT_COUNTS speak of.
enum Kind { KindOpen, KindRead, KindWrite, KindFsync, KindLink, KindRename, KindClose, Kinds };
constexpr const char* KindNames[Kinds] = {"open", "read",   "write", "fsync",
                                          "link", "rename", "close"};
std::atomic<long long> kind_calls[Kinds];

int KindNamed(const char* name, std::size_t length) {
  for (int kind = 0; kind < Kinds; ++kind) {
    if (std::strlen(KindNames[kind]) == length &&
        std::strncmp(name, KindNames[kind], length) == 0) {
      return kind;
    }
  }
  return -1;
}

struct Fault {
  int kind = -1;
  long long call = 0;
  int error = 0;      // the errno the call fails with
  bool half = false;  // or the call moves half its count
};

int ErrorNamed(const char* name) {
  static const struct {
    const char* name;
    int error;
  } errors[] = {{"EIO", EIO},       {"ENOSPC", ENOSPC}, {"EINTR", EINTR},   {"EDQUOT", EDQUOT},
                {"EACCES", EACCES}, {"EPERM", EPERM},   {"EROFS", EROFS},   {"EFBIG", EFBIG},
                {"ENOMEM", ENOMEM}, {"EMFILE", EMFILE}, {"EAGAIN", EAGAIN}, {"EBADF", EBADF}};
  for (const auto& e : errors) {
    if (std::strcmp(name, e.name) == 0) return e.error;
  }
  return 0;
}

Fault ParseFault() {
  Fault fault;
  const char* set = std::getenv("FOOT_FAULT_FAIL");
  if (set == nullptr) return fault;
  const char* colon = std::strchr(set, ':');
  if (colon == nullptr) return fault;
  const char* second = std::strchr(colon + 1, ':');
  if (second == nullptr) return fault;
  fault.call = std::atoll(colon + 1);
  fault.half = std::strcmp(second + 1, "HALF") == 0;
  fault.error = fault.half ? 0 : ErrorNamed(second + 1);
  if (fault.half || fault.error != 0)
    fault.kind = KindNamed(set, static_cast<std::size_t>(colon - set));
  return fault;
}

const Fault& RequestedFault() {
  static const Fault fault = ParseFault();
  return fault;
}

// FOOT_FAULT_SHORT's limit for Kind, or 0 for none.
std::size_t ShortLimit(int kind) {
  static const struct Limit {
    int kind = -1;
    std::size_t bytes = 0;
  } limit = [] {
    Limit parsed;
    const char* set = std::getenv("FOOT_FAULT_SHORT");
    const char* colon = set == nullptr ? nullptr : std::strchr(set, ':');
    if (colon == nullptr) return parsed;
    parsed.kind = KindNamed(set, static_cast<std::size_t>(colon - set));
    parsed.bytes = static_cast<std::size_t>(std::atoll(colon + 1));
    return parsed;
  }();
  return limit.kind == kind ? limit.bytes : 0;
}

// The call FOOT_FAULT_FAIL asked for, once it has come: its kind and the path it concerned.
std::atomic<bool> fired{false};
int fired_kind = -1;
char fired_path[PATH_MAX + 64];

bool Excluded(const char* path) {
  for (const char* system : {"/proc/", "/sys/", "/dev/"}) {
    if (std::strncmp(path, system, std::strlen(system)) == 0) return true;
  }
  return false;
}

// The absolute path of Name relative to the folder Dir (AT_FDCWD: the working folder).
void AbsolutePath(int dir, const char* name, char* out, std::size_t size) {
  out[0] = '\0';
  if (name[0] == '/') {
    std::snprintf(out, size, "%s", name);
    return;
  }
  char base[PATH_MAX];
  if (dir == AT_FDCWD) {
    if (::getcwd(base, sizeof base) == nullptr) return;
  } else {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", dir);
    const ssize_t n = ::readlink(link, base, sizeof base - 1);
    if (n < 0) return;
    base[n] = '\0';
  }
  std::snprintf(out, size, "%s/%s", base, name);
}

void DescriptorPath(int fd, char* out, std::size_t size) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  const ssize_t n = ::readlink(link, out, size - 1);
  out[n < 0 ? 0 : n] = '\0';
}

// Whether a call on Fd counts: one on a regular file or folder of the program's own.
bool Counted(int fd) {
  if (fd <= STDERR_FILENO) return false;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !(S_ISREG(st.st_mode) || S_ISDIR(st.st_mode))) return false;
  char path[PATH_MAX];
  DescriptorPath(fd, path, sizeof path);
  return !Excluded(path);
}

// Counts a call of Kind; the fault to apply to it, if FOOT_FAULT_FAIL asked for this call.
// Where fills in the path the call concerns, asked for only then.
template <typename Where>
Fault Take(int kind, Where where) {
  const long long call = ++kind_calls[kind];
  const Fault& fault = RequestedFault();
  if (fault.kind != kind || fault.call != call) return {};
  where(fired_path, sizeof fired_path);
  fired_kind = kind;
  fired.store(true);
  return fault;
}

Fault TakeOn(int kind, int fd) {
  return Take(kind, [fd](char* out, std::size_t size) { DescriptorPath(fd, out, size); });
}

Fault TakeAt(int kind, int dir, const char* name) {
  return Take(kind,
              [dir, name](char* out, std::size_t size) { AbsolutePath(dir, name, out, size); });
}

// The count a read or write of Kind passes on under the fault and FOOT_FAULT_SHORT.
std::size_t Moved(int kind, std::size_t count, const Fault& fault) {
  if (fault.half && count > 1) count /= 2;
  const std::size_t limit = ShortLimit(kind);
  return limit > 0 && count > limit ? limit : count;
}

__attribute__((destructor)) void WriteCounts() {
  const char* file = std::getenv("FOOT_FAULT_COUNTS");
  if (file == nullptr) return;
  char text[Kinds * 40 + sizeof fired_path + 32];
  std::size_t length = 0;
  for (int kind = 0; kind < Kinds; ++kind) {
    length +=
        static_cast<std::size_t>(std::snprintf(text + length, sizeof text - length, "%s %lld\n",
                                               KindNames[kind], kind_calls[kind].load()));
  }
  if (fired.load()) {
    length += static_cast<std::size_t>(std::snprintf(
        text + length, sizeof text - length, "failed %s %s\n", KindNames[fired_kind], fired_path));
  }
  length = std::min(length, sizeof text - 1);
  const int fd = Next<int (*)(const char*, int, ...)>("open")(
      file, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return;
  std::size_t done = 0;
  auto real_write = Next<ssize_t (*)(int, const void*, size_t)>("write");
  while (done < length) {
    const ssize_t n = real_write(fd, text + done, length - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  Next<int (*)(int)>("close")(fd);
}

using OpenFunction = int (*)(const char*, int, ...);
using OpenAtFunction = int (*)(int, const char*, int, ...);

// Whether an open needs its mode argument.
bool TakesMode(int flags) {
  return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// Applies FOOT_FAULT_NO_TMPFILE and FOOT_FAULT_FAIL to an open of Name in Dir; true with
// errno set when the open is to fail.
bool OpenFails(int dir, const char* name, int flags) {
  if ((flags & O_TMPFILE) == O_TMPFILE && Is("FOOT_FAULT_NO_TMPFILE", "1")) {
    errno = EOPNOTSUPP;
    return true;
  }
  char path[PATH_MAX + 64];
  AbsolutePath(dir, name, path, sizeof path);
  if (Excluded(path)) return false;
  const Fault fault = TakeAt(KindOpen, dir, name);
  if (fault.error == 0) return false;
  errno = fault.error;
  return true;
}

// Interrupted opens and a hanging linkat:
//   FOOT_FAULT_EINTR=open  the first open of an unnamed temporary (O_TMPFILE), of a folder
//                          (O_DIRECTORY) and of a new file (O_CREAT | O_EXCL) each fail
//                          with EINTR, as when a signal comes during the call
//   FOOT_FAULT_HANG=link   the first linkat hangs once it has named the file, as a call
//                          the system never returns from: its thread takes no signal, and
//                          a thread that does is started beside it.
//                          FOOT_FAULT_HANG_MARK=PATH is created when the hang begins.
std::atomic<bool> interrupted_tmpfile{false};
std::atomic<bool> interrupted_folder{false};
std::atomic<bool> interrupted_new_file{false};

bool InterruptsOpen(int flags) {
  if (!Is("FOOT_FAULT_EINTR", "open")) return false;
  std::atomic<bool>* first = (flags & O_TMPFILE) == O_TMPFILE ? &interrupted_tmpfile
                             : (flags & O_DIRECTORY) != 0     ? &interrupted_folder
                             : (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL)
                                 ? &interrupted_new_file
                                 : nullptr;
  return first != nullptr && !first->exchange(true);
}

std::atomic<bool> hung{false};

void HangIfAsked() {
  if (!Is("FOOT_FAULT_HANG", "link") || hung.exchange(true)) return;
  sigset_t all;
  sigfillset(&all);
  ::pthread_sigmask(SIG_BLOCK, &all, nullptr);
  pthread_t taker;
  ::pthread_create(
      &taker, nullptr,
      [](void*) -> void* {
        for (;;)
          ::pause();
      },
      nullptr);
  if (const char* mark = std::getenv("FOOT_FAULT_HANG_MARK")) {
    const int fd =
        Next<int (*)(const char*, int, ...)>("open")(mark, O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
    if (fd >= 0) ::close(fd);
  }
  for (;;)
    ::pause();
}

int OpenWith(const char* name, const char* path, int flags, mode_t mode) {
  if (InterruptsOpen(flags)) {
    errno = EINTR;
    return -1;
  }
  if (OpenFails(AT_FDCWD, path, flags)) return -1;
  return Next<OpenFunction>(name)(path, flags, mode);
}

int OpenAtWith(const char* name, int dir, const char* path, int flags, mode_t mode) {
  if (OpenFails(dir, path, flags)) return -1;
  return Next<OpenAtFunction>(name)(dir, path, flags, mode);
}

ssize_t ReadWith(int fd, void* buffer, size_t count) {
  static const auto real = Next<ssize_t (*)(int, void*, size_t)>("read");
  if (!Counted(fd)) return real(fd, buffer, count);
  const Fault fault = TakeOn(KindRead, fd);
  if (fault.error != 0) {
    errno = fault.error;
    return -1;
  }
  return real(fd, buffer, Moved(KindRead, count, fault));
}

bool RenameFails(int new_dir, const char* new_path) {
  const Fault fault = TakeAt(KindRename, new_dir, new_path);
  if (fault.error == 0) return false;
  errno = fault.error;
  return true;
}

}  // namespace

extern "C" {

int fsync(int fd) {
  if (IsRegular(fd)) StopAt("fsync", fsync_calls);
  if (Counted(fd)) {
    const Fault fault = TakeOn(KindFsync, fd);
    if (fault.error != 0) {
      errno = fault.error;
      return -1;
    }
  }
  if (FailsFlush(fd)) {
    errno = EIO;
    return -1;
  }
  if (FlushesNothing()) return 0;
  return Next<int (*)(int)>("fsync")(fd);
}

int fdatasync(int fd) {
  if (Counted(fd)) {
    const Fault fault = TakeOn(KindFsync, fd);
    if (fault.error != 0) {
      errno = fault.error;
      return -1;
    }
  }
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
  Fault fault;
  if (Counted(fd)) {
    fault = TakeOn(KindWrite, fd);
    if (fault.error != 0) {
      errno = fault.error;
      return -1;
    }
    count = Moved(KindWrite, count, fault);
  }
  static const auto real = Next<ssize_t (*)(int, const void*, size_t)>("write");
  const ssize_t n = real(fd, buffer, count);
  if (n > 0 && fd > STDERR_FILENO && IsRegular(fd)) {
    const long long before = written_to_files.fetch_add(n);
    const Stop stop = StopRequested();
    if (stop.after_bytes >= 0 && before <= stop.after_bytes && before + n > stop.after_bytes) {
      ::raise(stop.signal_number);
    }
  }
  return n;
}

ssize_t read(int fd, void* buffer, size_t count) {
  return ReadWith(fd, buffer, count);
}

ssize_t __read_chk(int fd, void* buffer, size_t count, size_t buffer_size) {
  if (count > buffer_size) {
    return Next<ssize_t (*)(int, void*, size_t, size_t)>("__read_chk")(fd, buffer, count,
                                                                       buffer_size);
  }
  return ReadWith(fd, buffer, count);
}

int close(int fd) {
  static const auto real = Next<int (*)(int)>("close");
  if (!Counted(fd)) return real(fd);
  const Fault fault = TakeOn(KindClose, fd);
  const int result = real(fd);
  if (fault.error != 0) {
    errno = fault.error;
    return -1;
  }
  return result;
}

int open(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenWith("open", path, flags, mode);
}

int open64(const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenWith("open64", path, flags, mode);
}

int __open_2(const char* path, int flags) {
  return OpenWith("open", path, flags, 0);
}

int __open64_2(const char* path, int flags) {
  return OpenWith("open64", path, flags, 0);
}

int openat(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenAtWith("openat", dir, path, flags, mode);
}

int openat64(int dir, const char* path, int flags, ...) {
  mode_t mode = 0;
  if (TakesMode(flags)) {
    va_list args;
    va_start(args, flags);
    mode = static_cast<mode_t>(va_arg(args, int));
    va_end(args);
  }
  return OpenAtWith("openat64", dir, path, flags, mode);
}

int __openat_2(int dir, const char* path, int flags) {
  return OpenAtWith("openat", dir, path, flags, 0);
}

int __openat64_2(int dir, const char* path, int flags) {
  return OpenAtWith("openat64", dir, path, flags, 0);
}

int linkat(int old_dir, const char* old_path, int new_dir, const char* new_path, int flags) {
  const Fault fault = TakeAt(KindLink, new_dir, new_path);
  if (fault.error != 0) {
    errno = fault.error;
    return -1;
  }
  const int result = Next<int (*)(int, const char*, int, const char*, int)>("linkat")(
      old_dir, old_path, new_dir, new_path, flags);
  if (result == 0) StopAt("link", link_calls);
  if (result == 0) HangIfAsked();
  return result;
}

int rename(const char* old_path, const char* new_path) {
  StopAt("rename", rename_calls);
  if (RenameFails(AT_FDCWD, new_path)) return -1;
  return Next<int (*)(const char*, const char*)>("rename")(old_path, new_path);
}

int renameat(int old_dir, const char* old_path, int new_dir, const char* new_path) {
  if (RenameFails(new_dir, new_path)) return -1;
  return Next<int (*)(int, const char*, int, const char*)>("renameat")(old_dir, old_path, new_dir,
                                                                       new_path);
}

int renameat2(int old_dir, const char* old_path, int new_dir, const char* new_path,
              unsigned flags) {
  if (RenameFails(new_dir, new_path)) return -1;
  return Next<int (*)(int, const char*, int, const char*, unsigned)>("renameat2")(
      old_dir, old_path, new_dir, new_path, flags);
}

}  // extern "C"
