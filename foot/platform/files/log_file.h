// The file behind the library's log: opened for appending, one write per entry, and kept
// small by moving a full file aside to the same name + ".1".
#pragma once

#include <cstdint>
#include <string>

namespace foot::platform {

// The size a log file may reach before it is moved aside and a new one started.
inline constexpr std::uint64_t LogFileLimit = std::uint64_t{1} << 20;

class LogFile {
 public:
  // Where entries go while no file is open.
  enum class Fallback { StandardError, Discard };

  explicit LogFile(std::uint64_t limit = LogFileLimit) : limit_(limit) {}
  ~LogFile();
  LogFile(const LogFile&) = delete;
  LogFile& operator=(const LogFile&) = delete;

  // Opens path for appending, creating it and its missing parent folders. The open never
  // blocks, and only a regular file is kept (a FIFO or a device at that path is not).
  // A file that has already reached the limit is moved to path + ".1" first.
  // False when it cannot be opened; entries then go to the fallback.
  bool Open(const std::string& path);
  void Close();
  bool IsOpen() const { return fd_ >= 0; }
  const std::string& Path() const { return path_; }
  void SetFallback(Fallback fallback) { fallback_ = fallback; }

  // Writes the bytes with one write call; a short or failed write is ignored. When the
  // entry would take the file past the limit, the file is moved to path + ".1" (replacing
  // an older one) and the entry starts a new file, so an entry is never split between
  // the two. An entry larger than the limit still goes whole into a file of its own.
  void Write(const std::string& bytes);

 private:
  // Moves the file aside and opens a new one when an entry of the given size would not
  // fit; on any failure it leaves the current file open, to go on appending.
  void RotateIfFull(std::uint64_t incoming);
  bool Full(std::uint64_t incoming) const;

  int fd_ = -1;
  std::string path_;
  std::uint64_t size_ = 0;  // what this object last knew of the file's size
  std::uint64_t limit_;
  Fallback fallback_ = Fallback::StandardError;
};

}  // namespace foot::platform
