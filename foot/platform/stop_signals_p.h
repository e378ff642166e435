// Stops by signal that leave no named temporary behind.
//
// A temporary file that has a name while it is written (or for the moment between naming
// a finished unnamed file and renaming it into place) is registered here. When SIGINT,
// SIGTERM or SIGHUP arrives and the program has not set a handler of its own, every
// registered name is unlinked and the signal is raised again with its default action,
// so the process ends as it would have (the shell shows 128 + the signal's number).
// A file-size limit (SIGXFSZ) is made a write error (EFBIG) instead of a kill.
#pragma once

namespace foot::platform {

// Installs the handlers once; a signal whose handling the program has changed is left
// alone.
void PrepareStopSignals();

// Keeps name (which must stay valid and unchanged until released) for the handlers; the
// slot to release, or -1 when every slot is taken.
int RegisterTemporary(const char* name);
void ReleaseTemporary(int slot);

}  // namespace foot::platform
