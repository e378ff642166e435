// foot info: what each image file holds, or why it is refused.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "arguments.h"

namespace foot::cli {

// A value foot info gives of a file, by name: a number, a text or a truth value. Value
// holds a number or a truth value as JSON writes it ("8", "true"), a text as it is.
struct InfoField {
  std::string name;
  std::string value;
  enum Kind { Number, Text, Truth } kind = Number;
};

// What foot info tells of a file: its format ("bmp", "f" or "png"), its size, the
// format's own fields, and the line that says it to a person.
struct ImageFacts {
  std::string format;
  int64_t width = 0;
  int64_t height = 0;
  std::vector<InfoField> fields;
  std::string text;
};

// The facts of a file; throws the library's Exception or CliError for a file that cannot
// be read. A BMP or ".f" file is read whole, so one described is one that loads. A PNG's
// pixels are not decoded: its header and the chunks before its image data are read and
// checked, and one of more than max_pixels pixels is refused.
ImageFacts ReadImageFacts(const std::string& file_name, uint64_t max_pixels);

// One JSON object for a file: its name, its format, width and height, then its fields.
std::string ImageFactsJson(const std::string& file_name, const ImageFacts& facts);
// One JSON object for a file that cannot be read: its name and the failure's message.
std::string FailureJson(const std::string& file_name, const std::string& message);

// Describes each file on out, a line of text or, with options.json, one JSON object a
// line; each failure goes to err (and, as JSON, to out). Returns 0, or 1 when any failed.
int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err);

}  // namespace foot::cli
