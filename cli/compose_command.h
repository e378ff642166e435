// foot compose: the desktop tool's "Output" job from the command line, for one face or
// for many in parallel.
#pragma once

#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"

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

// The jobs of a command line, in the order of the faces. Throws UsageError when two faces
// would write the same file.
std::vector<ComposeJob> PlanCompose(const ComposeOptions& options);

// One face: load it, take the mask's channel as alpha, apply --invert and --bleed, blend
// the preview, write the outputs. Throws on the first failure; nothing is written
// until every input has been read.
void ComposeOne(const ComposeJob& job, const ComposeOptions& options);

// Runs the command; failures go to err. Progress shows when terminal. Returns the exit
// status: 0, or 1 when a file failed.
int RunCompose(const ComposeOptions& options, std::ostream& err, bool terminal);

}  // namespace foot::cli
