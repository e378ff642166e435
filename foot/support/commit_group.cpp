#include "foot/support/commit_group.h"

#include "foot/platform/replacement_group.h"
#include "foot/support/file_stream.h"

namespace foot {

namespace {

thread_local TACommitGroup::Deferral* current_deferral = nullptr;

}  // namespace

TACommitGroup::Deferral::Deferral(TACommitGroup& group, std::size_t tag)
    : outer_(current_deferral), group_(group), tag_(tag) {
  current_deferral = this;
}

TACommitGroup::Deferral::~Deferral() {
  current_deferral = outer_;
}

TACommitGroup::~TACommitGroup() = default;

std::size_t TACommitGroup::Pending() const {
  std::lock_guard lock(pending_mutex_);
  return pending_.size();
}

bool TACommitGroup::Defer(const std::string& file_name,
                          std::unique_ptr<platform::ReplacementFile>& file) {
  Deferral* deferral = current_deferral;
  if (deferral == nullptr) return false;
  TACommitGroup& group = deferral->group_;
  std::lock_guard lock(group.pending_mutex_);
  group.pending_.push_back(Entry{file_name, std::move(file), deferral->tag_});
  return true;
}

std::vector<TACommitGroup::Failure> TACommitGroup::Commit() {
  std::lock_guard commit_lock(commit_mutex_);
  std::vector<Entry> entries;
  {
    std::lock_guard lock(pending_mutex_);
    entries.swap(pending_);
  }
  std::vector<platform::ReplacementFile*> files;
  files.reserve(entries.size());
  for (Entry& entry : entries)
    files.push_back(entry.file.get());
  const std::vector<platform::ReplacementOutcome> outcomes = platform::CommitReplacements(files);
  std::vector<Failure> failures;
  for (std::size_t i = 0; i < entries.size(); ++i) {
    if (outcomes[i].failed == platform::ReplacementFile::Step::None) continue;
    try {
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
  const char* what = failed == platform::ReplacementFile::Step::Rename
                         ? "Cannot replace stream for file "
                         : "Cannot flush stream for file ";
  RaiseStreamError(what, file_name, "TAReplaceFileStream.Commit", raiser, error);
}

}  // namespace foot
