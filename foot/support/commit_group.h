// Outputs committed together: a batch's streams hand their finished files to a group,
// which flushes them to disk at once and puts each in place (see
// platform/replacement_group.h), far cheaper than one commit per file.
#pragma once

#include <cstddef>
#include <exception>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foot/platform/replacement_file.h"
#include "foot/support/object.h"

namespace foot {

class TACommitGroup {
 public:
  // A file the group could not commit: the tag it was handed over with and the stream's
  // error ("Cannot flush stream for file ...", with the system's reason).
  struct Failure {
    std::size_t tag;
    std::exception_ptr error;
  };

  // While one lives, TAReplaceFileStream::Commit on the thread that made it hands the
  // stream's finished file to Group under Tag instead of committing it.
  class Deferral {
   public:
    Deferral(TACommitGroup& group, std::size_t tag);
    ~Deferral();
    Deferral(const Deferral&) = delete;
    Deferral& operator=(const Deferral&) = delete;

   private:
    Deferral* outer_;
    TACommitGroup& group_;
    std::size_t tag_;
    friend class TACommitGroup;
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

  // Hands File (written to its end, for FileName) to the group of the calling thread's
  // innermost Deferral; false, with File untouched, when there is none.
  static bool Defer(const std::string& file_name, std::unique_ptr<platform::ReplacementFile>& file);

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
