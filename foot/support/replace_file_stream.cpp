#include "foot/support/replace_file_stream.h"

#include <cerrno>

#include "foot/platform/replacement_group.h"
#include "foot/support/commit_group.h"

namespace foot {

TAReplaceFileStream::TAReplaceFileStream(const std::string& file_name)
    : TAFileStream(file_name), file_(std::make_unique<platform::ReplacementFile>()) {
  if (!file_->Create(FileName)) FailCreate(errno);
  Handle = file_->Handle();
}

TAReplaceFileStream::~TAReplaceFileStream() {
  if (file_) file_->Discard();
  Handle = 0;  // already closed: the base destructor has nothing left to flush or close
}

void TAReplaceFileStream::Commit() {
  Handle = 0;  // the handle now belongs to the commit
  if (!file_) {
    TACommitGroup::RaiseFailure(FileName, platform::ReplacementFile::Step::Flush, EBADF, this);
  }
  if (TACommitGroup::Defer(FileName, file_)) return;
  platform::ReplacementFile* const one[] = {file_.get()};
  const platform::ReplacementOutcome outcome = platform::CommitReplacements(one)[0];
  file_.reset();
  if (outcome.failed != platform::ReplacementFile::Step::None) {
    TACommitGroup::RaiseFailure(FileName, outcome.failed, outcome.error, this);
  }
}

}  // namespace foot
