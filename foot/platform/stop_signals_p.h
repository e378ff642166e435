// Stops by signal that leave no named temporary behind.
//
// A temporary file that has a name while it is written (or for the moment between naming
// a finished unnamed file and renaming it into place) is registered here. When SIGINT,
// SIGTERM or SIGHUP arrives and the program has not set a handler of its own, every
// registered name is unlinked and the signal is raised again with its default action,
// so the process ends as it would have (the shell shows 128 + the signal's number).
// A file-size limit (SIGXFSZ) is made a write error (EFBIG) instead of a kill.
#pragma once

#include <csignal>

namespace foot::platform {

// Installs the handlers once; a signal whose handling the program has changed is left
// alone.
void PrepareStopSignals();

// Names the handlers can keep at once: enough for every temporary of a batch's commit
// group (see ReplacementGroupLimit) and those being written beside it.
inline constexpr int TemporarySlots = 1024;

// Keeps name (which must stay valid and unchanged until released) for the handlers; the
// slot to release, or -1 when every slot is taken.
int RegisterTemporary(const char* name);
void ReleaseTemporary(int slot);

// Brackets the registering and making of a named temporary. The handlers wait until no
// thread is inside such a section before they remove the registered names, so that no
// thread makes a name just after they looked; a thread that enters one while a stop is
// under way waits there for the process to end. The stop signals are blocked in the
// calling thread meanwhile, so the handlers never wait on the thread they run on.
class NamingSection {
 public:
  NamingSection();
  ~NamingSection();
  NamingSection(const NamingSection&) = delete;
  NamingSection& operator=(const NamingSection&) = delete;

 private:
  sigset_t saved_mask_;
};

}  // namespace foot::platform
