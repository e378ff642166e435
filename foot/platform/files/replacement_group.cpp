#include "foot/platform/files/replacement_group.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <set>
#include <string>

#include "foot/platform/files/parallel_runs.h"
#include "foot/platform/files/stop_signals_p.h"
#include "foot/platform/win32/file_handle.h"

namespace foot::platform {

namespace {

using Step = ReplacementFile::Step;

// Descriptors kept free for everything else the process opens.
constexpr std::size_t ReservedDescriptors = 64;

// Flushes a folder's entries to disk. File systems that cannot flush a folder (EINVAL)
// have nothing to flush.
bool FlushFolder(const std::string& folder) {
  const int fd = OpenUninterrupted(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool flushed = ::fsync(fd) == 0 || errno == EINVAL;
  CloseKeepingErrno(fd);
  return flushed;
}

// The flushes and renames of a group wait on the disk; many waiting at once let the
// file system take them together.
constexpr std::size_t CommitThreads = 16;

}  // namespace

std::vector<ReplacementOutcome> CommitReplacements(std::span<ReplacementFile* const> files,
                                                   bool to_disk) {
  std::vector<ReplacementOutcome> outcomes(files.size());
  if (to_disk) {
    RunInParallel(files.size(), CommitThreads, [&](std::size_t i) {
      if (!files[i]->Flush()) outcomes[i] = {Step::Flush, errno};
    });
  }
  RunInParallel(files.size(), CommitThreads, [&](std::size_t i) {
    if (outcomes[i].failed == Step::None && !files[i]->Place(outcomes[i].failed)) {
      outcomes[i].error = errno;
    }
  });
  std::set<std::string> folders;
  for (std::size_t i = 0; i < files.size() && to_disk; ++i) {
    if (outcomes[i].failed == Step::None) folders.insert(files[i]->Folder());
  }
  for (const std::string& folder : folders) {
    if (FlushFolder(folder)) continue;
    const int error = errno;
    for (std::size_t i = 0; i < files.size(); ++i) {
      if (outcomes[i].failed == Step::None && files[i]->Folder() == folder) {
        outcomes[i] = {Step::FlushFolder, error};
      }
    }
  }
  return outcomes;
}

std::size_t ReplacementGroupLimit(std::size_t writers) {
  rlimit descriptors{};
  std::size_t open_limit = TemporarySlots;
  if (::getrlimit(RLIMIT_NOFILE, &descriptors) == 0 && descriptors.rlim_cur != RLIM_INFINITY) {
    open_limit = static_cast<std::size_t>(descriptors.rlim_cur);
  }
  const std::size_t by_descriptors =
      open_limit > ReservedDescriptors ? (open_limit - ReservedDescriptors) / 2 : 0;
  const std::size_t limit = std::min<std::size_t>(by_descriptors, TemporarySlots / 2);
  return limit > writers ? limit - writers : 1;
}

}  // namespace foot::platform
