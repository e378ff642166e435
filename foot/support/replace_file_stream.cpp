/*
 * Forwards the stop-signal routines to the platform layer and implements a file stream backed by a
 * platform ReplacementFile created for FileName. The stream borrows that file's handle. Commit
 * commits the file on its own; HandOver passes it to a TACommitGroup to be committed along with
 * others. Destroying a stream that still holds its file discards it.
 */
#include "foot/support/replace_file_stream.h"

#include <cerrno>

#include "foot/platform/files/replacement_group.h"
#include "foot/platform/files/stop_signals_p.h"
#include "foot/support/commit_group.h"
#include "foot/support/exception.h"

namespace foot {

void InstallStopHandlers() {
  platform::InstallStopSignals();
}

void DeferStops(bool defer) {
  platform::DeferStops(defer);
}

int StopRequested() {
  return platform::DeferredStop();
}

void FinishDeferredStop() {
  platform::CompleteDeferredStop();
}

TAReplaceFileStream::TAReplaceFileStream(const std::string& file_name)
    : TAFileStream(file_name), file_(std::make_unique<platform::ReplacementFile>()) {
  if (!file_->Create(FileName)) {
    // Any create failure other than a symbolic link to a missing file raises with errno as the
    // reason.
    if (!file_->LeadsNowhere()) FailCreate(errno);
    // RaiseError is called inside a try only so that its Raiser can be cleared before the error
    // leaves, as FailCreate does for the errno case.
    try {
      RaiseError("Cannot create stream for file \"" + FileName + "\".", "TAFileStream.Create", this,
                 false, "a symbolic link to a missing file");
    } catch (Exception& e) {
      e.Raiser = nullptr;  // the stream is gone once the constructor is left
      throw;
    }
  }
  Handle = file_->Handle();
}

TAReplaceFileStream::~TAReplaceFileStream() {
  if (file_) file_->Discard();
  Handle = 0;  // already closed: the base destructor has nothing left to flush or close
}

void TAReplaceFileStream::Commit(bool to_disk) {
  // Cleared first, so that even when the commit raises, the base destructor never flushes or
  // closes a handle the commit has taken.
  Handle = 0;  // the handle now belongs to the commit
  // A second Commit, or a Commit after HandOver, finds file_ empty and raises as a flush failure
  // with EBADF.
  if (!file_) {
    TACommitGroup::RaiseFailure(FileName, platform::ReplacementFile::Step::Flush, EBADF, this);
  }
  platform::ReplacementFile* const one[] = {file_.get()};
  const platform::ReplacementOutcome outcome = platform::CommitReplacements(one, to_disk)[0];
  // file_ is dropped before any failure is raised, so the destructor does not Discard a file that
  // has already been committed or has failed.
  file_.reset();
  if (outcome.failed != platform::ReplacementFile::Step::None) {
    TACommitGroup::RaiseFailure(FileName, outcome.failed, outcome.error, this);
  }
}

void TAReplaceFileStream::HandOver(TACommitGroup& group, std::size_t tag) {
  Handle = 0;  // the handle now belongs to the group
  if (!file_) {
    TACommitGroup::RaiseFailure(FileName, platform::ReplacementFile::Step::Flush, EBADF, this);
  }
  group.Add(FileName, std::move(file_), tag);
}

}  // namespace foot
