#include "foot/support/replace_file_stream.h"

#include <cerrno>

namespace foot {

TAReplaceFileStream::TAReplaceFileStream(const std::string& file_name) : TAFileStream(file_name) {
  if (!file_.Create(FileName)) FailCreate(errno);
  Handle = file_.Handle();
}

TAReplaceFileStream::~TAReplaceFileStream() {
  file_.Discard();
  Handle = 0;  // already closed: the base destructor has nothing left to flush or close
}

void TAReplaceFileStream::Commit() {
  platform::ReplacementFile::Step failed = platform::ReplacementFile::Step::None;
  const bool committed = file_.Commit(failed);
  const int error = errno;
  Handle = 0;
  if (committed) return;
  if (failed == platform::ReplacementFile::Step::Rename) {
    Fail("Cannot replace stream for file ", "TAReplaceFileStream.Commit", error);
  }
  Fail("Cannot flush stream for file ", "TAReplaceFileStream.Commit", error);
}

}  // namespace foot
