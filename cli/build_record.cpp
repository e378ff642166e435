#include "build_record.h"

#include <sys/stat.h>

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "json_text.h"

namespace foot::cli {

namespace {

using nlohmann::json;

// Marks a record of this layout; another value is a foreign record.
constexpr int RecordLayout = 1;

std::string RecordPath(const std::string& folder) {
  return (std::filesystem::path(folder.empty() ? "." : folder) / BuildRecordName).string();
}

// A hash as 16 hexadecimal digits: JSON numbers past 2^53 do not survive every reader.
std::string HashText(uint64_t hash) {
  char text[17];
  std::snprintf(text, sizeof text, "%016" PRIx64, hash);
  return text;
}

uint64_t HashValue(const std::string& text) {
  if (text.size() != 16) throw std::invalid_argument("hash");
  std::size_t end = 0;
  const uint64_t value = std::stoull(text, &end, 16);
  if (end != text.size()) throw std::invalid_argument("hash");
  return value;
}

// The record's JSON is written by hand, one entry a line: a batch's record holds an entry
// for every face, and building a document of it first costs as much as a tenth of a run.
void AppendEntry(std::string& text, const std::string& name, const BuildEntry& entry) {
  auto number = [&](const char* key, auto value) {
    text += '"';
    text += key;
    text += "\":";
    text += std::to_string(value);
  };
  text += JsonString(name) + ":{\"recipe\":" + JsonString(entry.recipe) + ",\"inputs\":[";
  for (std::size_t i = 0; i < entry.inputs.size(); ++i) {
    const InputStamp& input = entry.inputs[i];
    text += std::string(i == 0 ? "" : ",") + "{\"role\":" + JsonString(input.role) +
            ",\"path\":" + JsonString(input.path) + ",";
    number("size", input.identity.size);
    text += ",";
    number("mtime_ns", input.identity.mtime_ns);
    text += ",\"xxh3\":\"" + HashText(input.identity.hash) + "\"}";
  }
  text += "],\"outputs\":[";
  for (std::size_t i = 0; i < entry.outputs.size(); ++i) {
    const OutputStamp& output = entry.outputs[i];
    text += std::string(i == 0 ? "" : ",") + "{\"path\":" + JsonString(output.path) + ",";
    number("size", output.size);
    text += ",";
    number("mtime_ns", output.mtime_ns);
    text += ",";
    number("inode", output.inode);
    text += "}";
  }
  text += "],";
  number("width", entry.width);
  text += ",";
  number("height", entry.height);
  if (const std::optional<TrimRecord>& trim = entry.trim) {
    text += ",\"trim\":{";
    number("x", trim->x);
    text += ",";
    number("y", trim->y);
    text += ",";
    number("width", trim->width);
    text += ",";
    number("height", trim->height);
    text += ",";
    number("full_width", trim->full_width);
    text += ",";
    number("full_height", trim->full_height);
    text += "}";
  }
  text += "}";
}

// Throws nlohmann's exceptions or std::invalid_argument on anything unexpected.
BuildEntry EntryFrom(const json& value) {
  BuildEntry entry;
  entry.recipe = value.at("recipe").get<std::string>();
  for (const json& input : value.at("inputs")) {
    InputStamp stamp;
    stamp.role = input.at("role").get<std::string>();
    stamp.path = input.at("path").get<std::string>();
    stamp.identity.size = input.at("size").get<uint64_t>();
    stamp.identity.mtime_ns = input.at("mtime_ns").get<int64_t>();
    stamp.identity.hash = HashValue(input.at("xxh3").get<std::string>());
    entry.inputs.push_back(std::move(stamp));
  }
  for (const json& output : value.at("outputs")) {
    entry.outputs.push_back(
        OutputStamp{output.at("path").get<std::string>(), output.at("size").get<uint64_t>(),
                    output.at("mtime_ns").get<int64_t>(), output.at("inode").get<uint64_t>()});
  }
  entry.width = value.at("width").get<int32_t>();
  entry.height = value.at("height").get<int32_t>();
  if (value.contains("trim")) {
    const json& trim = value.at("trim");
    entry.trim =
        TrimRecord{trim.at("x").get<int32_t>(),          trim.at("y").get<int32_t>(),
                   trim.at("width").get<int32_t>(),      trim.at("height").get<int32_t>(),
                   trim.at("full_width").get<int32_t>(), trim.at("full_height").get<int32_t>()};
  }
  return entry;
}

int64_t Nanoseconds(const struct timespec& time) {
  return static_cast<int64_t>(time.tv_sec) * 1000000000 + time.tv_nsec;
}

}  // namespace

BuildRecord ReadBuildRecord(const std::string& folder) {
  const std::string path = RecordPath(folder);
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
  // Read whole first: parsing from the stream itself takes several times as long.
  std::ifstream file(path, std::ios::binary);
  std::string text(static_cast<std::size_t>(info.st_size), '\0');
  file.read(text.data(), static_cast<std::streamsize>(text.size()));
  text.resize(static_cast<std::size_t>(file.gcount()));
  const json document = json::parse(text, nullptr, false);
  if (document.is_discarded() || !document.is_object()) return {};
  BuildRecord record;
  try {
    if (document.at("foot_build_record").get<int>() != RecordLayout) return {};
    for (const auto& [name, value] : document.at("entries").items())
      record.emplace(name, EntryFrom(value));
  } catch (const std::exception&) {
    return {};
  }
  return record;
}

void WriteBuildRecord(const std::string& folder, const BuildRecord& record) {
  // A name that is not UTF-8 is kept with U+FFFD in its place: it then matches no run and
  // its face is made again, which is safe.
  std::string text = "{\"foot_build_record\":" + std::to_string(RecordLayout) + ",\"entries\":{";
  bool first = true;
  for (const auto& [name, entry] : record) {
    text += first ? "\n" : ",\n";
    first = false;
    AppendEntry(text, name, entry);
  }
  text += "}}\n";
  // A cache: never half-written, but not worth a flush to disk (its outputs were flushed
  // before it); one lost in a crash only makes its faces again.
  TAReplaceFileStream stream(RecordPath(folder));
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  stream.Commit(false);
}

std::optional<OutputStamp> StampOutput(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return OutputStamp{path, static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim),
                     static_cast<uint64_t>(info.st_ino)};
}

bool InputsUnchanged(const std::vector<InputStamp>& expected) {
  // Each file is read only when its size and time agree, to catch one replaced with its
  // old time kept (cp -p) or changed while the last run read it.
  return std::all_of(expected.begin(), expected.end(), [](const InputStamp& input) {
    return FileStillHolds(input.path, input.identity);
  });
}

bool OutputsUnchanged(const std::vector<OutputStamp>& expected) {
  for (const OutputStamp& output : expected) {
    const std::optional<OutputStamp> now = StampOutput(output.path);
    if (!now || *now != output) return false;
  }
  return true;
}

}  // namespace foot::cli
