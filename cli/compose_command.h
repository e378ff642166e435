// foot compose: the desktop tool's "Output" job from the command line, for one face or
// for many in parallel.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "batch_runner.h"
#include "compose_plan.h"

namespace foot::cli {

// One face: load it, take the mask's channel as alpha, apply --invert and --bleed, blend
// the preview, write the outputs (their folders made where missing). With
// --skip-unchanged, a face whose outputs are all newer than its inputs is skipped. Throws
// on the first failure; nothing is written until every input has been read.
// Write, when given, replaces options.write (a batch's commit group).
JobReport ComposeOne(const ComposeJob& job, const ComposeOptions& options,
                     const WriteOptions* write = nullptr);

// Runs the command; failures and warnings go to err, trimmed boxes to out, in the order of
// the faces. Progress shows when terminal. Returns the exit status: 0, or 1 when a file
// failed.
int RunCompose(const ComposeOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace foot::cli
