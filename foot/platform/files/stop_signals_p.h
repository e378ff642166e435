// Stops by signal that leave no named temporary behind.
//
// A temporary file that has a name while it is written (or for the moment between naming
// a finished unnamed file and renaming it into place) is registered here: its name is
// copied into a slot of a fixed table that the handlers own, so that a handler never reads
// memory a running thread may free or reuse. The library itself changes the handling of
// no signal: InstallStopSignals, which a program calls at start, sets handlers for SIGINT,
// SIGTERM and SIGHUP where the program has set none. A handler waits a bounded time for
// namings in progress, unlinks every registered name and raises the signal again with its
// default action, so the process ends as it would have (the shell shows 128 + the signal's
// number). InstallStopSignals also makes a file-size limit (SIGXFSZ) a write error (EFBIG)
// instead of a kill. Without it a stop just ends the process: unnamed temporaries leave
// nothing, and named ones are removed on every ordinary way out.
#pragma once

#include <csignal>
#include <cstddef>

namespace foot::platform {

// Installs the handlers once; a signal whose handling the program has changed is left
// alone.
void InstallStopSignals();

// While Defer holds, the first stop signal is only noted, so that the program can finish
// what it began and stop cleanly (DeferredStop tells it); a second one stops the process
// at once, as without deferring.
void DeferStops(bool defer);
// The stop signal noted while deferring; 0 for none.
int DeferredStop();
// Ends deferring; when a stop signal was noted, stops the process as its handler would
// have (the registered names removed, the signal raised again with its default action).
// Returns when none was noted.
void CompleteDeferredStop();

// Names the handlers can keep at once: enough for every temporary of a batch's commit
// group (see ReplacementGroupLimit) and those being written beside it.
inline constexpr int TemporarySlots = 1024;
// The longest name a slot keeps, with its terminating zero.
inline constexpr std::size_t TemporaryNameSize = 4096;
// How long a handler waits for namings in progress before it removes the names it has:
// a naming call the system never returns from must not make a stop fail.
inline constexpr int NamingWaitMilliseconds = 2000;

// Copies Name into a free slot for the handlers; the slot to release, or -1 when no slot
// is free or the name is longer than a slot. A name without a slot is still removed on
// every ordinary way out.
int RegisterTemporary(const char* name);
// Frees the slot. While a handler holds it, waits until the handler gives it back (or the
// process ends), so that a slot is never reused under a handler.
void ReleaseTemporary(int slot);

// The handlers' removal step: unlinks every registered name, holding each slot meanwhile.
void RemoveRegisteredTemporaries();

// Brackets the registering and making of a named temporary. The handlers wait (at most
// NamingWaitMilliseconds) until no other thread is inside such a section before they
// remove the registered names, so that no thread makes a name just after they looked; a
// thread that enters one while a stop is under way waits there for the process to end.
class NamingSection {
 public:
  NamingSection();
  ~NamingSection();
  NamingSection(const NamingSection&) = delete;
  NamingSection& operator=(const NamingSection&) = delete;
};

}  // namespace foot::platform
