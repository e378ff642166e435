/*
 * Collects replacement files from any thread and commits them as one batch. Add appends under
 * pending_mutex_, and Commit, one at a time through commit_mutex_, takes the whole list at once
 * and passes the files to CommitReplacements. Each outcome that names a failed step is turned into
 * the stream's exception, logged, and kept with its tag.
 */
#include "foot/support/commit_group.h"

#include "foot/platform/files/replacement_group.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/exception.h"
#include "foot/support/file_stream.h"

namespace foot {

TACommitGroup::~TACommitGroup() = default;

std::size_t TACommitGroup::Pending() const {
  std::lock_guard lock(pending_mutex_);
  return pending_.size();
}

void TACommitGroup::Add(const std::string& file_name,
                        std::unique_ptr<platform::ReplacementFile> file, std::size_t tag) {
  std::lock_guard lock(pending_mutex_);
  pending_.push_back(Entry{file_name, std::move(file), tag});
}

std::vector<TACommitGroup::Failure> TACommitGroup::Commit() {
  std::lock_guard commit_lock(commit_mutex_);
  std::vector<Entry> entries;
  {
    std::lock_guard lock(pending_mutex_);
    // The list is swapped out so Add can go on during the commit; files added from now on wait for
    // the next Commit.
    entries.swap(pending_);
  }
  std::vector<platform::ReplacementFile*> files;
  files.reserve(entries.size());
  for (Entry& entry : entries)
    files.push_back(entry.file.get());
  const std::vector<platform::ReplacementOutcome> outcomes = platform::CommitReplacements(files);
  std::vector<Failure> failures;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    // Outcomes are read by the same index as entries; Step::None marks no failure and gives no
    // entry.
    if (outcomes[i].failed == platform::ReplacementFile::Step::None) continue;
    try {
      // RaiseFailure never returns: its throw comes after a raise entry is logged, and it is
      // caught here and kept as an exception_ptr. No raiser is named because no stream takes part.
      RaiseFailure(entries[i].file_name, outcomes[i].failed, outcomes[i].error, nullptr);
    } catch (...) {
      failures.push_back(Failure{entries[i].tag, std::current_exception()});
    }
  }
  return failures;
}

void TACommitGroup::RaiseFailure(const std::string& file_name,
                                 platform::ReplacementFile::Step failed, int error,
                                 const TObject* raiser) {
  constexpr const char* Location = "TAReplaceFileStream.Commit";
  // No breaks are needed: every branch raises.
  switch (failed) {
    case platform::ReplacementFile::Step::Rename:
      RaiseStreamError("Cannot replace stream for file ", file_name, Location, raiser, error);
    case platform::ReplacementFile::Step::FlushFolder:
      // Unlike the other failures, this one comes after the rename: the user must learn
      // that the new file is already there.
      RaiseError("Cannot flush folder for file \"" + file_name + "\" (the new file is in place).",
                 Location, raiser, false, platform::SystemErrorText(error));
    default:
      RaiseStreamError("Cannot flush stream for file ", file_name, Location, raiser, error);
  }
}

}  // namespace foot
