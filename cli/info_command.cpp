#include "info_command.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cli_error.h"
#include "foot/formats.h"
#include "foot/platform/win32/memory_block.h"
#include "json_text.h"

namespace foot::cli {

namespace {

// The format's name in JSON: "f" for the library's own files, else the lower-cased name.
std::string FormatKey(ImageFormat format) {
  if (format == ImageFormat::Foot) return "f";
  std::string key = FormatName(format);
  for (char& c : key)
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return key;
}

// Appends the member "Name": Value (JSON text) to an object being written: its opening
// brace before the first member, a comma before the others.
void AddMember(std::string& json, std::string_view name, std::string_view value) {
  json.append(json.empty() ? "{" : ",");
  json.append(JsonString(name)).append(":").append(value);
}

// The start of a file's JSON object: its name, and its bytes in hexadecimal when they are
// not UTF-8 (the name then carries U+FFFD in their place).
std::string JsonFileMember(const std::string& file_name) {
  std::string json;
  AddMember(json, "file", JsonString(file_name));
  if (!IsUtf8(file_name)) AddMember(json, "file_hex", JsonString(HexBytes(file_name)));
  return json;
}

}  // namespace

ImageFacts ReadImageFacts(const std::string& file_name, uint64_t max_pixels) {
  // The whole file is decoded, into a block of its own: a file described is one that loads.
  // The block is scratch memory (never read, so not cleared; huge pages where large). A
  // ".f" file's pixels are valid whatever they hold: its header and length are checked,
  // its pixels not read.
  platform::MemBlock pixels;
  ReadOptions options;
  options.max_pixels = max_pixels;
  options.facts_only = true;
  // Described, not shown: the colours are not converted and the picture not turned (its
  // sides are given as turned below).
  options.keep_profile = true;
  options.auto_orient = false;
  const DecodedImage decoded = DecodeImage(
      file_name,
      [&](int32_t width, int32_t height) {
        pixels.reset(static_cast<uint8_t*>(platform::AllocScratch(
            static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)));
        return pixels.get();
      },
      options);
  ImageFacts facts;
  facts.format = FormatKey(decoded.format);
  // Orientations 5 to 8 turn the picture a quarter: its sides as viewers show them.
  const bool turned = decoded.orientation >= 5 && decoded.orientation <= 8;
  facts.width = turned ? decoded.height : decoded.width;
  facts.height = turned ? decoded.width : decoded.height;
  facts.has_alpha = decoded.has_alpha;
  facts.orientation = decoded.orientation;
  facts.frames = decoded.frames;
  facts.profile = decoded.profile;
  // What every format tells, then the format's own facts.
  facts.text = std::string(FormatName(decoded.format)) + " " + std::to_string(facts.width) + " x " +
               std::to_string(facts.height) + "; has alpha " +
               (facts.has_alpha ? "true" : "false") + ", orientation " +
               std::to_string(facts.orientation) + ", frames " + std::to_string(facts.frames) +
               ", profile " + (facts.profile.empty() ? "none" : "\"" + facts.profile + "\"");
  const char* separator = "; ";
  for (const ImageFact& fact : decoded.facts) {
    facts.fields.push_back(fact);
    std::string name = fact.name;
    std::replace(name.begin(), name.end(), '_', ' ');
    facts.text += separator + name + " " + fact.value;
    separator = ", ";
  }
  return facts;
}

std::string ImageFactsJson(const std::string& file_name, const ImageFacts& facts) {
  std::string json = JsonFileMember(file_name);
  AddMember(json, "format", JsonString(facts.format));
  AddMember(json, "width", std::to_string(facts.width));
  AddMember(json, "height", std::to_string(facts.height));
  AddMember(json, "has_alpha", facts.has_alpha ? "true" : "false");
  AddMember(json, "orientation", std::to_string(facts.orientation));
  AddMember(json, "frames", std::to_string(facts.frames));
  AddMember(json, "profile", facts.profile.empty() ? "null" : JsonString(facts.profile));
  for (const InfoField& field : facts.fields)
    AddMember(json, field.name,
              field.kind == InfoField::Text ? JsonString(field.value) : field.value);
  return json.append("}");
}

std::string FailureJson(const std::string& file_name, const std::string& message) {
  std::string json = JsonFileMember(file_name);
  AddMember(json, "error", JsonString(message));
  return json.append("}");
}

int RunInfo(const InfoOptions& options, std::ostream& out, std::ostream& err) {
  int status = 0;
  for (const std::string& file : options.files) {
    try {
      const ImageFacts facts = ReadImageFacts(file, options.max_pixels);
      out << (options.json ? ImageFactsJson(file, facts) : file + ": " + facts.text) << "\n";
    } catch (...) {
      // Every failure's message names the file.
      const std::string message = DescribeFailure(std::current_exception());
      if (options.json) out << FailureJson(file, message) << "\n";
      out << std::flush;
      err << "foot: " << message << "\n";
      status = 1;
    }
  }
  return status;
}

}  // namespace foot::cli
