#include "info_command.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "cli_error.h"
#include "foot/image/codec/bmp_header.h"
#include "foot/image/codec/foot_header.h"
#include "foot/image/foot_object.h"
#include "foot/support/file_stream.h"
#include "image_io.h"
#include "json_text.h"
#include "png_codec.h"

namespace foot::cli {

namespace {

std::string Size(int64_t width, int64_t height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

ImageFacts DescribeBmp(const std::string& file_name) {
  BmpHeaders headers;
  {
    std::lock_guard lock(LibraryMutex());
    TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
    headers = ReadBmpHeaders(stream);
  }
  const char* rows = headers.TopDown() ? "top-down" : "bottom-up";
  ImageFacts facts{"bmp", headers.biWidth, headers.AbsHeight(), {}, {}};
  facts.fields = {{"depth", std::to_string(headers.biBitCount), InfoField::Number},
                  {"rows", rows, InfoField::Text}};
  facts.text = "BMP " + Size(facts.width, facts.height) + ", " +
               std::to_string(headers.biBitCount) + "-bit, " + rows;
  return facts;
}

ImageFacts DescribeFootFile(const std::string& file_name) {
  FootHeader header;
  {
    std::lock_guard lock(LibraryMutex());
    TAFileStream stream(file_name, ReadAccess, NoSharing, SequentialScan, NormalAttributes);
    header = ReadFootHeader(stream);
  }
  const std::pair<const char*, int64_t> fields[] = {
      {"width", header.Width},
      {"height", header.Height},
      {"pixel count", header.PixelCount},
      {"byte size", header.ByteSize},
      {"line size", header.LineSize},
      {"slot", header.Slot},
  };
  ImageFacts facts{"f", header.Width, header.Height, {}, {}};
  facts.text = "foot " + Size(header.Width, header.Height) + "; header:";
  const char* separator = " ";
  for (const auto& [name, value] : fields) {
    facts.text += std::string(separator) + name + " " + std::to_string(value);
    separator = ", ";
    // The width and height are the facts' own; the other four are the format's fields.
    if (std::string_view(name) == "width" || std::string_view(name) == "height") continue;
    std::string key = name;
    std::replace(key.begin(), key.end(), ' ', '_');
    facts.fields.push_back({key, std::to_string(value), InfoField::Number});
  }
  return facts;
}

ImageFacts DescribePng(const std::string& file_name, uint64_t max_pixels) {
  const PngHeader header = ReadPngHeader(file_name, max_pixels);
  const std::string colour = PngColourTypeName(header.ColourType);
  ImageFacts facts{"png", header.Width, header.Height, {}, {}};
  facts.fields = {{"bit_depth", std::to_string(header.BitDepth), InfoField::Number},
                  {"colour_type", colour, InfoField::Text},
                  {"interlaced", header.Interlaced ? "true" : "false", InfoField::Truth}};
  facts.text = "PNG " + Size(header.Width, header.Height) + ", " + std::to_string(header.BitDepth) +
               "-bit " + colour + (header.Interlaced ? ", interlaced" : "");
  return facts;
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
  RequireInput(file_name);
  // A PNG's pixels are not decoded: a small file may claim gigabytes of them.
  if (FormatOf(file_name) == ImageFormat::Png) return DescribePng(file_name, max_pixels);
  ImageFacts facts = FormatOf(file_name) == ImageFormat::Bmp ? DescribeBmp(file_name)
                                                             : DescribeFootFile(file_name);
  // The headers may pass where the whole file does not: the verdict is the loader's.
  LoadImage(file_name, max_pixels);
  return facts;
}

std::string ImageFactsJson(const std::string& file_name, const ImageFacts& facts) {
  std::string json = JsonFileMember(file_name);
  AddMember(json, "format", JsonString(facts.format));
  AddMember(json, "width", std::to_string(facts.width));
  AddMember(json, "height", std::to_string(facts.height));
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
