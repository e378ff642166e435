// A new version of a file, written beside it and put in its place only when complete.
//
// A symbolic link at the target is followed to the file it leads to (relative links
// against the link's own folder), and that file is replaced in its own folder; the link
// stays. The temporary lives in that folder: unnamed (O_TMPFILE) where the file system
// has it, so that not even SIGKILL leaves anything behind, else a hidden ".NAME.XXXXXX"
// that is registered for the stop handlers (see stop_signals_p.h) and removed on every
// ordinary way out. A commit (replacement_group.h, for one file or many) takes three
// steps: Flush puts the file on disk, Place gives it the existing file's owner and group
// (where the process may) and permissions (a new file gets 0666 less the umask) and
// renames it onto the file, then the folder is flushed. Until the rename the file is
// exactly as it was; on every failure the temporary is gone. Opens that a signal
// interrupts are made again.
#pragma once

#include <functional>
#include <string>

#include "foot/platform/win32/file_handle.h"

namespace foot::platform {

class ReplacementFile {
 public:
  // The step of a commit that failed.
  enum class Step { None, Flush, Rename, FlushFolder };

  ReplacementFile() = default;
  // Discards the temporary unless it was put in place.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Opens a temporary for Target (a name as the library spells it); false with errno set
  // when the folder cannot take one, or when Target is a folder or a file this process may
  // not write (as an open for writing would refuse it), a symbolic link that leads to no
  // file (ENOENT, and LeadsNowhere is true) or a loop of links (ELOOP).
  bool Create(const std::string& target);
  // Whether the last Create failed on a symbolic link that leads to no file.
  bool LeadsNowhere() const { return leads_nowhere_; }
  // The temporary's handle for WriteFile; 0 when none is open.
  FileHandle Handle() const;
  // The temporary's descriptor; -1 when none is open.
  int Descriptor() const { return fd_; }
  // The folder of the file replaced (the target, or the file its links lead to) as the
  // system spells it.
  const std::string& Folder() const { return folder_; }

  // Flushes the written temporary to disk. False with errno set, the temporary discarded.
  bool Flush();
  // Puts the flushed temporary in the target's place. False with errno set and the step
  // that failed (Flush when it cannot be closed, else Rename), the temporary discarded
  // and the target untouched.
  bool Place(Step& failed);
  // Closes and removes the temporary; the target is untouched.
  void Discard();

 private:
  // Picks a fresh hidden name beside the target and has Make create the entry (failing
  // with EEXIST when the name is taken); false with errno set when no name could be made.
  bool ClaimName(const std::function<bool(const char*)>& make);
  // Gives the unnamed temporary a name, so that it can be renamed onto the target.
  bool NameTemporary();
  void Unregister();
  // Follows the links at target_ to the file they lead to; false with errno set.
  bool FollowLinks();

  std::string target_;
  std::string folder_;
  std::string temp_name_;  // empty while the temporary has no name
  int fd_ = -1;
  int slot_ = -1;
  bool leads_nowhere_ = false;
};

// open(2), made again while a signal interrupts it (EINTR).
int OpenUninterrupted(const char* name, int flags, unsigned mode = 0);

}  // namespace foot::platform
