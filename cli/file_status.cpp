/*
 * Caches one stat result per file name, so each name is looked up at most once for the run.
 */
#include "file_status.h"

namespace foot::cli {

const struct stat* FileStatus::Of(const std::string& name) {
  // try_emplace inserts an empty entry only for a name not seen before. A failed stat leaves that
  // entry empty, so a missing file is remembered as missing and not looked up again.
  auto [at, fresh] = known_.try_emplace(name);
  if (fresh) {
    struct stat status {};
    if (::stat(name.c_str(), &status) == 0) at->second = status;
  }
  return at->second ? &*at->second : nullptr;
}

// Never calls stat and only reads the map, which is why it can be const.
const struct stat* FileStatus::Find(const std::string& name) const {
  const auto at = known_.find(name);
  return at != known_.end() && at->second ? &*at->second : nullptr;
}

std::optional<FileId> FileStatus::IdOf(const std::string& name) {
  const struct stat* status = Of(name);
  if (status == nullptr) return std::nullopt;
  return FileId(status->st_dev, status->st_ino);
}

bool FileStatus::IsFolder(const std::string& name) {
  const struct stat* status = Of(name);
  return status != nullptr && S_ISDIR(status->st_mode);
}

bool FileStatus::IsFile(const std::string& name) {
  const struct stat* status = Of(name);
  return status != nullptr && S_ISREG(status->st_mode);
}

std::optional<FileIdentity> CurrentStatus(const std::string& name, const FileStatus* status) {
  // Uses the kept status when there is one, else a fresh stat. A name that is not a regular file,
  // such as a folder, gives none.
  const struct stat* kept = status != nullptr ? status->Find(name) : nullptr;
  struct stat now {};
  if (kept == nullptr) {
    if (::stat(name.c_str(), &now) != 0) return std::nullopt;
    kept = &now;
  }
  if (!S_ISREG(kept->st_mode)) return std::nullopt;
  return StatusOfFile(*kept);
}

}  // namespace foot::cli
