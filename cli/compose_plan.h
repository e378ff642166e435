// The jobs of a compose command line: which faces, their masks and their outputs.
#pragma once

#include <string>
#include <vector>

#include "arguments.h"
#include "file_status.h"

namespace foot::cli {

// The files of one face's work.
struct ComposeJob {
  std::string face;
  std::string mask;
  std::string output;
  std::string preview;  // empty without --background
};

// Where the first of the placeholders {stem}, {name}, {dir} and {relpath} starts in
// pattern; npos when it holds none.
std::size_t FindPlaceholder(const std::string& pattern);

// Throws UsageError naming option when pattern holds a {word} of lowercase letters that is
// none of the placeholders. Other braces are text.
void CheckPlaceholders(const std::string& pattern, const std::string& option);

// The pattern with {stem} (the face's file name without extension), {name} (its file
// name), {dir} (its folder as given, "." when none) and {relpath} (its folder below the
// folder operand it was found in, "." when none) filled in, in one pass from the left:
// text a placeholder puts in is not looked at again. A pattern without '/' is taken in
// the face's folder when in_face_folder.
std::string ExpandPattern(const std::string& pattern, const std::string& face, bool in_face_folder,
                          const std::string& relpath = ".");

// A face's mask in batch work, normalised lexically: the first of the patterns that names a
// file, else the first pattern's name (so that the failure names it).
std::string MaskFor(const std::string& face, const std::vector<std::string>& patterns,
                    const std::string& relpath = ".");

// The jobs of a command line, in the order of the faces.
//
// In batch work a face operand that is a folder stands for the pictures below it (by
// their content), in the byte order of their paths, hidden files and folders, linked
// folders and the output folder left out. A face that another face's mask pattern names
// is that face's mask and left out, and so is a face that an --exclude pattern matches
// (its path, or its file name). Each face's outputs go to -o expanded for it, or without
// placeholders in -o to -o/{relpath}, so that a tree is mirrored; a preview pattern
// without '/' is taken in that folder, one with '/' in -o. Names are normalised lexically.
//
// Throws UsageError, before anything is read or written, when an output (sprite or
// preview) is one of the run's inputs (a face, a mask, the background) or another
// output, by path or by file identity; when the one face of one-face work is a folder;
// or when no face is left. Throws CliError when a folder cannot be read.
// Status, when given, keeps the status of the files looked up, for the skip check.
std::vector<ComposeJob> PlanCompose(const ComposeOptions& options, FileStatus* status = nullptr);

}  // namespace foot::cli
