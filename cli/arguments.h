// The command line: subcommands, their options and operands, and usage errors.
#pragma once

#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

#include "foot/formats.h"
#include "foot/tool/output_job.h"

namespace foot::cli {

struct ComposeOptions {
  std::vector<std::string> faces;  // one face unless mask_patterns are given
  std::string mask;                // the mask of the one face
  // Batch work: each face's mask name made from the face's, by the first of these patterns
  // that names a file.
  std::vector<std::string> mask_patterns;
  std::vector<std::string> excludes;  // batch work: faces matching one of these are left out
  // The mask's alpha where it holds a shape, else the average (the window's channel).
  Channel channel = Channel::Auto;
  FaceAlpha face_alpha = FaceAlpha::Replace;  // what becomes of the face's own alpha
  // A file; for batch work the folder of the outputs, or with placeholders in -o the folder
  // before the first placeholder ("." when none), which every output lies in.
  std::string output;
  std::string output_pattern;  // batch work: -o when it holds placeholders, else empty
  std::string format = ".f";   // extension of the outputs of batch work
  std::string background;
  // A file; for batch work a name pattern, taken in each face's output folder (with '/', in
  // the folder of -o).
  std::string preview;
  bool invert = false;
  bool bleed = false;
  bool premultiply = false;     // colours multiplied by alpha in the outputs
  bool trim = false;            // transparent edges cut off; the kept box's offset printed
  bool skip_unchanged = false;  // faces whose build record still matches are skipped
  std::string report;           // the JSON report's file; empty for none
  unsigned jobs = 0;            // 0: one per core
  ReadOptions read;             // the pixel limit, colour profiles, orientation
  WriteOptions write;           // PNG level, WebP quality
  bool Batch() const { return !mask_patterns.empty(); }
};

struct InfoOptions {
  std::vector<std::string> files;
  uint64_t max_pixels = DefaultMaxPixels;
  bool json = false;  // one JSON object a file instead of a line of text
};

struct ConvertOptions {
  std::string input;
  std::string output;
  bool bleed = false;
  ReadOptions read;  // the pixel limit, colour profiles, orientation
  WriteOptions write;
};

enum class CommandKind { Help, Version, Compose, Info, Convert };

struct Command {
  CommandKind kind = CommandKind::Help;
  std::string topic;  // the subcommand whose help is asked for; empty for the program's
  ComposeOptions compose;
  InfoOptions info;
  ConvertOptions convert;
};

// A command line that cannot be run. Topic names the subcommand, for the hint.
class UsageError : public std::runtime_error {
 public:
  UsageError(const std::string& message, std::string topic)
      : std::runtime_error(message), Topic(std::move(topic)) {}
  std::string Topic;
};

// Args are the words after the program's name. Throws UsageError.
Command ParseArguments(const std::vector<std::string>& args);

// The help of a subcommand ("compose", "info", "convert"), or of the program for "".
std::string HelpText(const std::string& topic);

}  // namespace foot::cli
