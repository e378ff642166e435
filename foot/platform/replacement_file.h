// A new version of a file, written beside it and put in its place only when complete.
//
// The temporary lives in the target's folder: unnamed (O_TMPFILE) where the file system
// has it, so that not even SIGKILL leaves anything behind, else a hidden ".NAME.XXXXXX"
// that a stop by signal removes (see stop_signals_p.h). Commit flushes the file to disk,
// gives it the existing target's permissions (a new file gets 0666 less the umask), puts
// it in place by rename and flushes the folder. Until the rename the target is exactly
// as it was; on every failure the temporary is gone.
#pragma once

#include <functional>
#include <string>

#include "foot/platform/file_handle.h"

namespace foot::platform {

class ReplacementFile {
 public:
  // The step of Commit that failed.
  enum class Step { None, Flush, Rename, FlushFolder };

  ReplacementFile() = default;
  // Discards the temporary unless Commit ran.
  ~ReplacementFile();
  ReplacementFile(const ReplacementFile&) = delete;
  ReplacementFile& operator=(const ReplacementFile&) = delete;

  // Opens a temporary for Target (a name as the library spells it); false with errno set
  // when the folder cannot take one, or when Target is a folder or a file this process may
  // not write (as an open for writing would refuse it).
  bool Create(const std::string& target);
  // The temporary's handle for WriteFile; 0 when none is open.
  FileHandle Handle() const;
  // Puts the written temporary in the target's place. False with errno set and the step
  // that failed: before Rename the target is untouched; a failed FlushFolder means the new
  // file is in place but may not survive a crash.
  bool Commit(Step& failed);
  // Closes and removes the temporary; the target is untouched.
  void Discard();

 private:
  // Picks a fresh hidden name beside the target and has Make create the entry (failing
  // with EEXIST when the name is taken); false with errno set when no name could be made.
  bool ClaimName(const std::function<bool(const char*)>& make);
  // Gives the unnamed temporary a name, so that it can be renamed onto the target.
  bool NameTemporary();
  void Unregister();

  std::string target_;
  std::string folder_;
  std::string temp_name_;  // empty while the temporary has no name
  int fd_ = -1;
  int slot_ = -1;
};

}  // namespace foot::platform
