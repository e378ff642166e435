#include "atomic_output.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <vector>

#include "cli_error.h"

namespace foot::cli {

namespace {

// The process's file-creation mask. It can only be read by setting it; the lock keeps two
// threads from reading each other's 0, and the short time with 0 is harmless because
// every file this program creates gets an explicit mode.
mode_t ProcessUmask() {
  static std::mutex mutex;
  std::lock_guard lock(mutex);
  const mode_t old = ::umask(0);
  ::umask(old);
  return old;
}

[[noreturn]] void Fail(const std::string& what, const std::string& target, int error) {
  throw CliError("Cannot write \"" + target + "\": " + what + ": " + std::strerror(error) + ".");
}

}  // namespace

AtomicOutput::AtomicOutput(std::string target) : target_(std::move(target)) {
  const std::filesystem::path path(target_);
  const std::string name = path.filename().string();
  if (name.empty()) throw CliError("Cannot write \"" + target_ + "\": not a file name.");
  std::string pattern = (path.parent_path() / ("." + name + ".XXXXXX")).string();
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  fd_ = ::mkostemp(buffer.data(), O_CLOEXEC);
  if (fd_ < 0) Fail("cannot create a temporary file beside it", target_, errno);
  temp_name_ = buffer.data();
}

AtomicOutput::~AtomicOutput() {
  CloseFile();
  if (!committed_) ::unlink(temp_name_.c_str());
}

std::FILE* AtomicOutput::File() {
  if (file_ == nullptr && fd_ >= 0) {
    file_ = ::fdopen(fd_, "wb");
    if (file_ == nullptr) Fail("cannot open the temporary file", target_, errno);
    fd_ = -1;  // now owned by the stream
  }
  return file_;
}

void AtomicOutput::CloseFile() {
  if (file_ != nullptr) std::fclose(file_);
  if (fd_ >= 0) ::close(fd_);
  file_ = nullptr;
  fd_ = -1;
}

void AtomicOutput::Commit() {
  // Whoever wrote through the name (the library's writers do) has flushed and closed its
  // own handle; data written through File() is flushed here.
  if (file_ != nullptr) {
    if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) {
      Fail("cannot write the temporary file", target_, errno);
    }
    const int closed = std::fclose(file_);
    file_ = nullptr;
    if (closed != 0) Fail("cannot write the temporary file", target_, errno);
  }
  CloseFile();
  struct stat existing {};
  const mode_t mode = ::stat(target_.c_str(), &existing) == 0 && S_ISREG(existing.st_mode)
                          ? (existing.st_mode & 07777)
                          : (0666 & ~ProcessUmask());
  if (::chmod(temp_name_.c_str(), mode) != 0) Fail("cannot set its mode", target_, errno);
  if (::rename(temp_name_.c_str(), target_.c_str()) != 0) {
    Fail("cannot rename the temporary file onto it", target_, errno);
  }
  committed_ = true;
}

}  // namespace foot::cli
