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
// "webp", "tga", "gif"), its size, the format's own fields, and the line that says it to
// a person.
struct ImageFacts {
  std::string format;
  int64_t width = 0;
  int64_t height = 0;
  std::vector<InfoField> fields;
  std::string text;
};

// The facts of a file; throws the library's Exception for a file that cannot be read. The
// file is decoded whole, so one described is one that loads; one of more than max_pixels
// pixels is refused before its pixels are allocated.
ImageFacts ReadImageFacts(const std::string& file_name, uint64_t max_pixels);

// One JSON object for a file: its name, its format, width and height, then its fields.
std::string ImageFactsJson(const std::string& file_name, const ImageFacts& facts);
// One JSON object for a file that cannot be read: its name and the failure's message.
std::string FailureJson(const std::string& file_name, const std::string& message);

// Describes each file on out, a line of text or, with options.json, one JSON object a
// line; each failure goes to err (and, as JSON, to out). Returns 0, or 1 when any failed.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace foot::cli
