// The status of the files of one run (links followed), each looked up once: planning asks
// about every face, mask and output, and the skip check asks again.
#pragma once

#include <sys/stat.h>

#include <optional>
#include <string>
#include <unordered_map>
#include <utility>

#include "foot/formats.h"

namespace foot::cli {

// A file's device and inode.
using FileId = std::pair<dev_t, ino_t>;

// Looked up and kept by one thread; once complete, Find may be called from any.
class FileStatus {
 public:
  // Null when Name is not there.
  const struct stat* Of(const std::string& name);
  // What Of gave, without a look-up of its own; null when it was not asked or not there.
  const struct stat* Find(const std::string& name) const;

  std::optional<FileId> IdOf(const std::string& name);
  bool IsFolder(const std::string& name);
  bool IsFile(const std::string& name);

 private:
  std::unordered_map<std::string, std::optional<struct stat>> known_;
};

// The status as FileStillHolds takes it: kept by Status, else looked up now; none when the
// file is not there.
std::optional<FileIdentity> CurrentStatus(const std::string& name, const FileStatus* status);

}  // namespace foot::cli
