// Commits of replacement files (replacement_file.h), one or many at once.
//
// Many files committed together cost far less than one by one: their flushes to disk
// run together, then each is renamed onto its target, then each distinct folder is
// flushed once. Every file keeps the guarantees of a single commit: its target is exactly
// as it was until its own rename, and a file whose flush fails is discarded and reported
// without touching its target or any other file.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

#include "foot/platform/files/replacement_file.h"

namespace foot::platform {

// How one file's commit ended: Step::None, or the step that failed with its errno.
struct ReplacementOutcome {
  ReplacementFile::Step failed = ReplacementFile::Step::None;
  int error = 0;
};

// Commits every file of Files (each written and not yet committed); the outcome of each,
// in the same order. Before Rename a failed file's target is untouched; a failed
// FlushFolder means the new file is in place but may not survive a crash. Without
// to_disk, neither the files nor their folders are flushed: for a cache, which is never
// seen half-written but which a crash may lose.
std::vector<ReplacementOutcome> CommitReplacements(std::span<ReplacementFile* const> files,
                                                   bool to_disk = true);

// How many written files a group may hold at once while Writers more temporaries are open
// beside them: each holds a descriptor (an unnamed temporary) or a stop-signal slot (a
// named one), so the group stays within half the descriptor limit (RLIMIT_NOFILE) and
// half the slots. At least 1.
std::size_t ReplacementGroupLimit(std::size_t writers);

}  // namespace foot::platform
