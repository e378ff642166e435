// The file behind the library's log: opened for appending, one write per entry.
#pragma once

#include <string>

namespace foot::platform {

class LogFile {
 public:
  // Where entries go while no file is open.
  enum class Fallback { StandardError, Discard };

  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens path for appending, creating it and its missing parent folders. The open never
  // blocks, and only a regular file is kept (a FIFO or a device at that path is not).
  // False when it cannot be opened; entries then go to the fallback.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  void SetFallback(Fallback fallback) { fallback_ = fallback; }

  // Writes the bytes with one write call; a short or failed write is ignored.
  void Write(const std::string& bytes);

 private:
  int fd_ = -1;
  std::string path_;
  Fallback fallback_ = Fallback::StandardError;
};

}  // namespace foot::platform
