// The file behind the library's log: opened for appending, one write per entry.
#pragma once

#include <string>

namespace foot::platform {

class LogFile {
 public:
  LogFile() = default;
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens Path for appending, creating it and its missing parent folders. False when
  // it cannot be opened; entries then go to standard error.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }

  // Writes the bytes with one write call; a short or failed write is ignored.
  void Write(const std::string& bytes);

 private:
  int fd_ = -1;
  std::string path_;
};

}  // namespace foot::platform
