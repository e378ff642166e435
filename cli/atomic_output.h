// An output file written under a temporary name in the target's folder and renamed into
// place once complete, so a failure never leaves a partial or emptied target.
#pragma once

#include <cstdio>
#include <string>

namespace foot::cli {

class AtomicOutput {
 public:
  // Creates an empty temporary file ".NAME.XXXXXX" beside Target. Throws CliError when
  // the folder cannot take it.
  explicit AtomicOutput(std::string target);
  // Removes the temporary file unless Commit ran.
  ~AtomicOutput();
  AtomicOutput(const AtomicOutput&) = delete;
  AtomicOutput& operator=(const AtomicOutput&) = delete;

  const std::string& Target() const { return target_; }
  const std::string& TempName() const { return temp_name_; }
  // The temporary file open for writing; owned here, closed by Commit or the destructor.
  std::FILE* File();
  // Flushes the temporary file to disk, gives it the target's permissions (an existing
  // target's mode, else 0666 less the umask) and renames it onto the target. Throws
  // CliError, leaving the target as it was, when any step fails.
  void Commit();

 private:
  void CloseFile();

  std::string target_;
  std::string temp_name_;
  int fd_ = -1;
  std::FILE* file_ = nullptr;
  bool committed_ = false;
};

}  // namespace foot::cli
