// foot compose --report: what became of each face, as JSON, for the scripts and build
// systems that run foot.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "batch_runner.h"
#include "compose_plan.h"

namespace foot::cli {

struct ComposeResult;

// Writes the report through the safe write path: one entry per face in the order of the
// jobs (face, mask, background, outputs, "built", "skipped", "failed" or "not run", the
// sprite's width and height, the kept box and the size before --trim, the warnings and
// the error), then the counts, and whether a failure stopped the batch.
// Throws what the write throws.
void WriteComposeReport(const std::string& file_name, const std::vector<ComposeJob>& jobs,
                        const ComposeOptions& options, const std::vector<ComposeResult>& results,
                        const std::vector<JobOutcome>& outcomes, bool stopped);

}  // namespace foot::cli
