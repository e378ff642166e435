// A file stream that writes a new version of a file without touching the old one until
// the new one is complete and on disk, and the programs' switch for clean stops.
//
// Thread safety: a stream is used by one thread at a time; streams for different files
// may be written on different threads at once. InstallStopHandlers is for the program's
// start, before its threads begin to save.
#pragma once

#include <cstddef>
#include <memory>
#include <string>

#include "foot/support/file_stream.h"

namespace foot {

namespace platform {
class ReplacementFile;
}  // namespace platform

class TACommitGroup;

// For a program's start (foot and footprep call it): a stop by SIGINT, SIGTERM or SIGHUP
// then removes the named temporaries of the saves under way before the process ends, and
// a file-size limit (SIGXFSZ) fails the write instead of ending the process. A signal
// whose handling the program has set already is left alone. The library changes no
// signal's handling by itself: without this call a stop just ends the process, and a
// named temporary stays only when it came in the middle of a save on a file system
// without unnamed files.
void InstallStopHandlers();

// For a program that finishes what it began before it stops (foot's batch work), after
// InstallStopHandlers: from DeferStops(true) on, the first SIGINT, SIGTERM or SIGHUP is
// only noted and a second stops the process at once, as without deferring.
void DeferStops(bool defer);
// The stop signal noted while stops are deferred; 0 before one.
int StopRequested();
// Ends deferring and, when a stop was noted, stops the process as that signal would have
// (the temporaries removed, the usual status); returns when none was.
void FinishDeferredStop();

// Writes go to a temporary in the file's folder (see platform::ReplacementFile; a symbolic
// link at FileName is followed, and the file it leads to replaced, the link kept); Commit
// puts it in the file's place at once, on whatever thread it runs, or HandOver gives it to
// a commit group that the caller commits later. A stream destroyed without either (an
// error on the way) leaves the file as it was and no temporary behind. Errors raise the
// file stream's messages, naming FileName, with the system's reason.
class TAReplaceFileStream : public TAFileStream {
 public:
  // Raises "Cannot create stream for file ..." when the folder cannot take a temporary,
  // or when FileName is a symbolic link that leads to no file or a loop of links.
  explicit TAReplaceFileStream(const std::string& file_name);
  // Discards the temporary unless Commit or HandOver ran.
  ~TAReplaceFileStream() override;
  const char* ClassName() const override { return "TAReplaceFileStream"; }

  // Flushes the new content to disk and puts it in place. Raises "Cannot flush stream for
  // file ..." when it cannot be flushed (the file stays as it was), "Cannot replace stream
  // for file ..." when it cannot be put in place, and "Cannot flush folder for file ...
  // (the new file is in place)." when the folder cannot be flushed after the rename. The
  // stream is closed afterwards either way. Without to_disk the file is put in place
  // without the flushes to disk, for a cache: never seen half-written, but a crash may
  // lose it.
  void Commit(bool to_disk = true);
  // Gives the finished file to Group under Tag instead: it is put in place by the group's
  // next Commit, which reports the errors above under Tag. The stream is closed.
  void HandOver(TACommitGroup& group, std::size_t tag);

 private:
  std::unique_ptr<platform::ReplacementFile> file_;
};

}  // namespace foot
