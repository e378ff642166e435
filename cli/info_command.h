// foot info: what each image file holds, or why it is refused.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"
#include "foot/formats.h"

namespace foot::cli {

// A value foot info gives of a file: the format's facts (see foot/formats.h).
using InfoField = ImageFact;

// What foot info tells of a file: its format found by content ("bmp", "f", "png", "jpeg",
// "webp", "tga", "gif"), its size as read (turned upright by its EXIF orientation), what
// every format tells (alpha, orientation, frames, colour profile), the format's own
// fields, and the line that says it to a person.
struct ImageFacts {
  std::string format;
  int64_t width = 0;
  int64_t height = 0;
  bool has_alpha = false;   // an alpha channel or a transparent colour
  int32_t orientation = 1;  // the file's EXIF orientation, 1 to 8
  int32_t frames = 1;       // the frames of an animation; 1 for a still picture
  std::string profile;      // the ICC profile's description; empty for none
  std::vector<InfoField> fields;
  std::string text;
};

// The facts of a file; throws the library's Exception for a file that cannot be read. The
// file is decoded whole, so one described is one that loads; one of more than max_pixels
// pixels is refused before its pixels are allocated.
ImageFacts ReadImageFacts(const std::string& file_name, uint64_t max_pixels);

// One JSON object for a file: its name, its format, width and height, has_alpha,
// orientation, frames and profile (null for none), then its format's fields.
std::string ImageFactsJson(const std::string& file_name, const ImageFacts& facts);
// One JSON object for a file that cannot be read: its name and the failure's message.
std::string FailureJson(const std::string& file_name, const std::string& message);

// Describes each file on out, a line of text or, with options.json, one JSON object a
// line; each failure goes to err (and, as JSON, to out). Returns 0, or 1 when any failed.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace foot::cli
