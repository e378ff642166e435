// foot compose: the desktop tool's "Output" job from the command line, for one face or
// for many in parallel.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "batch_runner.h"

namespace foot::cli {

// The files of one face's work.
struct ComposeJob {
  std::string face;
  std::string mask;
  std::string output;
  std::string preview;  // empty without --background
};

// The mask pattern or preview pattern for face: {stem}, {name} and {dir} replaced; a
// pattern without '/' is taken in the face's folder when in_face_folder.
std::string ExpandPattern(const std::string& pattern, const std::string& face, bool in_face_folder);

// A face's mask in batch work: the first of the patterns that names a file, else the
// first pattern's name (so that the failure names it).
std::string MaskFor(const std::string& face, const std::vector<std::string>& patterns);

// The jobs of a command line, in the order of the faces. In batch work a face that
// another face's mask pattern names is that face's mask and left out, and so is a face
// that an --exclude pattern matches (its path as given, or its file name). Throws
// UsageError when two faces would write the same file, or no face is left.
std::vector<ComposeJob> PlanCompose(const ComposeOptions& options);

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
