// foot compose: the desktop tool's "Output" job from the command line, for one face or
// for many in parallel.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "batch_runner.h"
#include "build_record.h"
#include "compose_plan.h"

namespace foot::cli {

// What one face's work gave: the report for the batch, and what the build record and the
// --report file keep of it (its inputs as read, its outputs, the sprite's size, the trim).
struct ComposeResult {
  JobReport report;
  BuildEntry entry;
};

// The options that shape a job's outputs, and foot's version, as one text: a record made
// under another recipe is out of date. Outputs name the job's files (their formats decide
// whether the PNG and WebP settings count).
std::string ComposeRecipe(const ComposeOptions& options, const std::vector<std::string>& outputs);

// The folder whose build record describes an output, and the output's name in it.
std::string RecordFolderOf(const std::string& output);
std::string RecordKeyOf(const std::string& output);

// One face: load it, take the mask's channel as alpha, apply --invert and --bleed, blend
// the preview, write the outputs (their folders made where missing). With
// --skip-unchanged, a face whose Recorded entry still matches (the same recipe, inputs
// holding the same bytes, outputs as they were put in place) is skipped, its trimmed box
// reported from the record. Throws on the first failure; nothing is written until every
// input has been read. Write, when given, replaces options.write (a batch's commit group).
// Status, when given, holds the files' status from the planning.
ComposeResult ComposeOne(const ComposeJob& job, const ComposeOptions& options,
                         const BuildEntry* recorded = nullptr, const WriteOptions* write = nullptr,
                         const FileStatus* status = nullptr);

// Runs the command; failures and warnings go to err, trimmed boxes to out, in the order of
// the faces. Progress shows when terminal. Returns the exit status: 0, or 1 when a file
// failed.
int RunCompose(const ComposeOptions& options, std::ostream& out, std::ostream& err, bool terminal);

}  // namespace foot::cli
