// The jobs of a compose command line: which faces, their masks and their outputs.
#pragma once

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

// A face's mask in batch work: the first of the patterns that names a file, else the
// first pattern's name (so that the failure names it).
std::string MaskFor(const std::string& face, const std::vector<std::string>& patterns);

// The jobs of a command line, in the order of the faces. In batch work a face that
// another face's mask pattern names is that face's mask and left out, and so is a face
// that an --exclude pattern matches (its path as given, or its file name). Throws
// UsageError when two faces would write the same file, or no face is left.
std::vector<ComposeJob> PlanCompose(const ComposeOptions& options);

}  // namespace foot::cli
