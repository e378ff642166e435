#include "build_record.h"

#include <sys/stat.h>

#include <cinttypes>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"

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

json TrimJson(const TrimRecord& trim) {
  return {{"x", trim.x},
          {"y", trim.y},
          {"width", trim.width},
          {"height", trim.height},
          {"full_width", trim.full_width},
          {"full_height", trim.full_height}};
}

json EntryJson(const BuildEntry& entry) {
  json inputs = json::array();
  for (const InputStamp& input : entry.inputs) {
    inputs.push_back({{"role", input.role},
                      {"path", input.path},
                      {"size", input.identity.size},
                      {"mtime_ns", input.identity.mtime_ns},
                      {"xxh3", HashText(input.identity.hash)}});
  }
  json outputs = json::array();
  for (const OutputStamp& output : entry.outputs) {
    outputs.push_back({{"path", output.path},
                       {"size", output.size},
                       {"mtime_ns", output.mtime_ns},
                       {"inode", output.inode}});
  }
  json result = {{"recipe", entry.recipe},
                 {"inputs", inputs},
                 {"outputs", outputs},
                 {"width", entry.width},
                 {"height", entry.height}};
  if (entry.trim) result["trim"] = TrimJson(*entry.trim);
  return result;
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
  std::ifstream file(path, std::ios::binary);
  const json document = json::parse(file, nullptr, false);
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
  json entries = json::object();
  for (const auto& [name, entry] : record)
    entries[name] = EntryJson(entry);
  const json document = {{"foot_build_record", RecordLayout}, {"entries", entries}};
  // A name that is not UTF-8 is kept with U+FFFD in its place: it then matches no run and
  // its face is done again, which is safe.
  const std::string text = document.dump(1, ' ', false, json::error_handler_t::replace) + "\n";
  TAReplaceFileStream stream(RecordPath(folder));
  stream.WriteBuffer(text.data(), static_cast<int32_t>(text.size()));
  stream.Commit();
}

std::optional<OutputStamp> StampOutput(const std::string& path) {
  struct stat info {};
  if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  return OutputStamp{path, static_cast<uint64_t>(info.st_size), Nanoseconds(info.st_mtim),
                     static_cast<uint64_t>(info.st_ino)};
}

bool InputsUnchanged(const std::vector<InputStamp>& expected) {
  for (const InputStamp& input : expected) {
    struct stat info {};
    if (::stat(input.path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return false;
    if (static_cast<uint64_t>(info.st_size) != input.identity.size ||
        Nanoseconds(info.st_mtim) != input.identity.mtime_ns) {
      return false;
    }
  }
  // Sizes and times agree: only then are the bytes read, to catch a file replaced with
  // its old time kept (cp -p) or changed while the last run read it.
  for (const InputStamp& input : expected) {
    try {
      if (IdentifyFile(input.path) != input.identity) return false;
    } catch (const foot::Exception&) {
      return false;
    }
  }
  return true;
}

bool OutputsUnchanged(const std::vector<OutputStamp>& expected) {
  for (const OutputStamp& output : expected) {
    const std::optional<OutputStamp> now = StampOutput(output.path);
    if (!now || *now != output) return false;
  }
  return true;
}

}  // namespace foot::cli
