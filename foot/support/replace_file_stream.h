// A file stream that writes a new version of a file without touching the old one until
// the new one is complete and on disk.
#pragma once

#include <memory>
#include <string>

#include "foot/platform/replacement_file.h"
#include "foot/support/file_stream.h"

namespace foot {

// Writes go to a temporary in the file's folder (see platform::ReplacementFile); Commit
// puts it in the file's place. A stream destroyed without Commit (an error on the way, or
// a stop by signal) leaves the file as it was and no temporary behind. Errors raise the
// file stream's messages, naming FileName, with the system's reason.
class TAReplaceFileStream : public TAFileStream {
 public:
  // Raises "Cannot create stream for file ..." when the folder cannot take a temporary.
  explicit TAReplaceFileStream(const std::string& file_name);
  // Discards the temporary unless Commit ran.
  ~TAReplaceFileStream() override;
  const char* ClassName() const override { return "TAReplaceFileStream"; }

  // Flushes the new content to disk and puts it in place. Raises "Cannot flush stream for
  // file ..." when it cannot be flushed (the file stays as it was) or when the folder
  // cannot be flushed after the rename (the new file is in place), and "Cannot replace
  // stream for file ..." when it cannot be put in place. The stream is closed afterwards
  // either way. On a thread with a TACommitGroup::Deferral the finished file goes to that
  // group instead, which commits it later with others and reports these errors there.
  void Commit();

 private:
  std::unique_ptr<platform::ReplacementFile> file_;
};

}  // namespace foot
