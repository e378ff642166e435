#include "foot/platform/files/replacement_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>

#include "foot/platform/files/stop_signals_p.h"

namespace foot::platform {

namespace {

// Hidden temporaries keep at most this much of the target's name, so that the name with
// its prefix and suffix still fits in a folder entry.
constexpr std::size_t KeptNameLength = 200;

// A fresh suffix of six letters and digits for a temporary's name.
std::string RandomSuffix() {
  static std::atomic<uint64_t> counter{0};
  uint64_t bits = 0;
  if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
    bits = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
           (static_cast<uint64_t>(::getpid()) << 32);
  }
  bits ^= counter++ * 0x9E3779B97F4A7C15ull;
  static constexpr char Letters[] =
      "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string suffix;
  for (int i = 0; i < 6; ++i) {
    suffix += Letters[bits % 62];
    bits /= 62;
  }
  return suffix;
}

}  // namespace

ReplacementFile::~ReplacementFile() {
  Discard();
}

int OpenUninterrupted(const char* name, int flags, unsigned mode) {
  int fd = -1;
  do {
    fd = ::open(name, flags, static_cast<mode_t>(mode));
  } while (fd < 0 && errno == EINTR);
  return fd;
}

bool ReplacementFile::FollowLinks() {
  // As many links as the system itself follows before it gives up with ELOOP.
  constexpr int MaxLinks = 40;
  for (int links = 0;; ++links) {
    struct stat entry {};
    if (::lstat(target_.c_str(), &entry) != 0) {
      // A missing target is made (the open in its folder reports any other fault); a
      // missing file a link leads to is not, as the link's owner meant another file.
      if (links == 0) return true;
      leads_nowhere_ = errno == ENOENT;
      return false;
    }
    if (!S_ISLNK(entry.st_mode)) return true;
    if (links == MaxLinks) {
      errno = ELOOP;
      return false;
    }
    std::string leads_to(static_cast<std::size_t>(entry.st_size > 0 ? entry.st_size : 255) + 1,
                         '\0');
    const ssize_t length = ::readlink(target_.c_str(), leads_to.data(), leads_to.size());
    if (length < 0) return false;
    if (static_cast<std::size_t>(length) == leads_to.size()) {
      --links;  // the link grew meanwhile: read it again
      continue;
    }
    leads_to.resize(static_cast<std::size_t>(length));
    const std::size_t slash = target_.rfind('/');
    target_ = leads_to.starts_with('/') || slash == std::string::npos
                  ? leads_to
                  : target_.substr(0, slash + 1) + leads_to;
  }
}

bool ReplacementFile::Create(const std::string& target) {
  Discard();
  leads_nowhere_ = false;
  target_ = HostFileName(target);
  if (!FollowLinks()) return false;
  const std::size_t slash = target_.rfind('/');
  const std::string name = slash == std::string::npos ? target_ : target_.substr(slash + 1);
  folder_ = slash == std::string::npos ? "." : slash == 0 ? "/" : target_.substr(0, slash);
  if (name.empty() || name == "." || name == "..") {
    errno = EISDIR;
    return false;
  }
  // What an open of the target for writing would refuse is refused before anything is
  // written: a folder of that name, or a file this process may not write.
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0) {
    if (S_ISDIR(existing.st_mode)) {
      errno = EISDIR;
      return false;
    }
    if (::faccessat(AT_FDCWD, target_.c_str(), W_OK, AT_EACCESS) != 0) return false;
  }
  fd_ = OpenUninterrupted(folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
  if (fd_ >= 0) return true;
  if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) return false;
  // No unnamed files here: a hidden named one, removed again on every way out.
  return ClaimName([&](const char* temp_name) {
    fd_ = OpenUninterrupted(temp_name, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    return fd_ >= 0;
  });
}

FileHandle ReplacementFile::Handle() const {
  return fd_ >= 0 ? HandleOfDescriptor(fd_) : 0;
}

bool ReplacementFile::ClaimName(const std::function<bool(const char*)>& make) {
  const std::string prefix =
      folder_ + "/." + target_.substr(target_.rfind('/') + 1).substr(0, KeptNameLength) + ".";
  for (int attempt = 0; attempt < 100; ++attempt) {
    temp_name_ = prefix + RandomSuffix();
    int error = 0;
    {
      // Registered before it exists, so that no moment has it named but unknown to the
      // stop handlers.
      const NamingSection naming;
      slot_ = RegisterTemporary(temp_name_.c_str());
      if (make(temp_name_.c_str())) return true;
      error = errno;
    }
    Unregister();
    temp_name_.clear();
    errno = error;
    if (error != EEXIST) return false;
  }
  return false;
}

bool ReplacementFile::NameTemporary() {
  const std::string self = "/proc/self/fd/" + std::to_string(fd_);
  return ClaimName([&](const char* temp_name) {
    return ::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temp_name, AT_SYMLINK_FOLLOW) == 0 ||
           (errno != EEXIST && ::linkat(fd_, "", AT_FDCWD, temp_name, AT_EMPTY_PATH) == 0);
  });
}

bool ReplacementFile::Flush() {
  if (fd_ < 0) {
    errno = EBADF;
    return false;
  }
  if (::fsync(fd_) == 0) return true;
  Discard();
  return false;
}

bool ReplacementFile::Place(Step& failed) {
  failed = Step::None;
  auto fail = [&](Step step) {
    failed = step;
    Discard();
    return false;
  };
  if (fd_ < 0) {
    errno = EBADF;
    return fail(Step::Flush);
  }
  struct stat existing {};
  if (::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)) {
    // The owner, group and permissions stay as they were, where the process may set them
    // (a change of owner clears the set-id bits, so it comes first); a failure here leaves
    // the new file's defaults.
    struct stat made {};
    if (::fstat(fd_, &made) == 0 &&
        (made.st_uid != existing.st_uid || made.st_gid != existing.st_gid)) {
      const int owner_kept = ::fchown(fd_, existing.st_uid, existing.st_gid);
      (void)owner_kept;  // a process that may not give files away leaves its own
    }
    (void)::fchmod(fd_, existing.st_mode & 07777);
  }
  if (temp_name_.empty() && !NameTemporary()) return fail(Step::Rename);
  const int fd = fd_;
  fd_ = -1;
  if (::close(fd) != 0) return fail(Step::Flush);
  if (::rename(temp_name_.c_str(), target_.c_str()) != 0) return fail(Step::Rename);
  Unregister();
  temp_name_.clear();
  return true;
}

void ReplacementFile::Discard() {
  if (fd_ >= 0) CloseKeepingErrno(fd_);
  fd_ = -1;
  if (!temp_name_.empty()) {
    const int saved = errno;
    ::unlink(temp_name_.c_str());
    errno = saved;
  }
  Unregister();
  temp_name_.clear();
}

void ReplacementFile::Unregister() {
  ReleaseTemporary(slot_);
  slot_ = -1;
}

}  // namespace foot::platform
