// Outputs committed together: a batch's streams hand their finished files to a group
// (TAReplaceFileStream::HandOver, or WriteOptions::commit_group for WriteImage), which
// flushes them to disk at once and puts each in place (see platform/files/replacement_group.h),
// far cheaper than one commit per file. Only what is handed over explicitly waits for the
// group: any other stream's Commit puts its file in place at once, on every thread.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foot/platform/files/replacement_file.h"
#include "foot/support/object.h"

namespace foot {

class TACommitGroup {
 public:
  // A file the group could not commit: the tag it was handed over with and the stream's
  // error (as TAReplaceFileStream::Commit raises it, with the system's reason).
  struct Failure {
    std::size_t tag;
    std::exception_ptr error;
  };

  TACommitGroup() = default;
  // Discards the files not committed: their targets stay as they were.
  ~TACommitGroup();
  TACommitGroup(const TACommitGroup&) = delete;
  TACommitGroup& operator=(const TACommitGroup&) = delete;

  // Files handed over and not yet committed.
  std::size_t Pending() const;
  // Commits every file handed over, together; the failures in the order the files were
  // handed over. Files handed over meanwhile wait for the next Commit.
  std::vector<Failure> Commit();

  // Takes File (written to its end, for FileName) under Tag, for the next Commit; from any
  // thread.
  void Add(const std::string& file_name, std::unique_ptr<platform::ReplacementFile> file,
           std::size_t tag);

  // Raises the stream's error for a commit of FileName that failed at Failed with errno
  // Error, naming Raiser (null when the stream is gone).
  [[noreturn]] static void RaiseFailure(const std::string& file_name,
                                        platform::ReplacementFile::Step failed, int error,
                                        const TObject* raiser);

 private:
  struct Entry {
    std::string file_name;
    std::unique_ptr<platform::ReplacementFile> file;
    std::size_t tag;
  };

  mutable std::mutex pending_mutex_;  // guards Pending
  std::mutex commit_mutex_;           // one Commit at a time
  std::vector<Entry> pending_;
};

}  // namespace foot
