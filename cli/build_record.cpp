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
    text += ",\"xxh3\":\"" + HashText(input.identity.hash) + "\",";
    number("device", input.identity.device);
    text += ",";
    number("inode", input.identity.inode);
    text += ",";
    number("ctime_ns", input.identity.ctime_ns);
    text += ",";
    number("opened_ns", input.identity.opened_ns);
    text += "}";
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

// Reads a record as the parser meets it, without building a document first (a batch's
// record holds an entry for every face, and a document of it costs several times the
// parse). Anything but the layout WriteBuildRecord writes makes it fail.
class RecordReader : public nlohmann::json_sax<json> {
 public:
  BuildRecord record;
  bool layout_seen = false;

  bool key(string_t& name) override {
    key_ = name;
    return true;
  }
  bool start_object(std::size_t) override {
    switch (depth_++) {
      case 0:  // the record
        return true;
      case 1:  // "entries"
        return key_ == "entries";
      case 2:  // an entry
        entry_ = &record[key_];
        return true;
      case 3:  // "trim"
        if (key_ != "trim") return false;
        entry_->trim.emplace();
        return true;
      case 4:  // an input or an output
        if (list_ == List::Inputs) entry_->inputs.emplace_back();
        if (list_ == List::Outputs) entry_->outputs.emplace_back();
        return list_ != List::None;
      default:
        return false;
    }
  }
  bool end_object() override {
    --depth_;
    return true;
  }
  bool start_array(std::size_t) override {
    if (depth_++ != 3) return false;
    list_ = key_ == "inputs" ? List::Inputs : key_ == "outputs" ? List::Outputs : List::None;
    return list_ != List::None;
  }
  bool end_array() override {
    --depth_;
    list_ = List::None;
    return true;
  }
  bool string(string_t& value) override {
    if (depth_ == 3 && key_ == "recipe") {
      entry_->recipe = std::move(value);
    } else if (depth_ == 5 && list_ == List::Inputs) {
      InputStamp& input = entry_->inputs.back();
      if (key_ == "role") {
        input.role = std::move(value);
      } else if (key_ == "path") {
        input.path = std::move(value);
      } else if (key_ == "xxh3") {
        input.identity.hash = HashValue(value);
      } else {
        return false;
      }
    } else if (depth_ == 5 && list_ == List::Outputs && key_ == "path") {
      entry_->outputs.back().path = std::move(value);
    } else {
      return false;
    }
    return true;
  }
  bool number_unsigned(number_unsigned_t value) override {
    if (value > static_cast<number_unsigned_t>(INT64_MAX)) return false;
    return Number(static_cast<int64_t>(value));
  }
  bool number_integer(number_integer_t value) override { return Number(value); }
  bool null() override { return false; }
  bool boolean(bool) override { return false; }
  bool number_float(number_float_t, const string_t&) override { return false; }
  bool binary(binary_t&) override { return false; }
  bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override {
    return false;
  }

 private:
  enum class List { None, Inputs, Outputs };

  bool Number(int64_t value) {
    const auto size = static_cast<uint64_t>(value);
    if (depth_ == 1 && key_ == "foot_build_record") {
      layout_seen = value == RecordLayout;
      return layout_seen;
    }
    if (depth_ == 3) {
      if (key_ == "width") return Narrow(value, entry_->width);
      if (key_ == "height") return Narrow(value, entry_->height);
      return false;
    }
    if (depth_ == 4 && entry_->trim) {
      TrimRecord& trim = *entry_->trim;
      for (const auto& [name, field] : {std::pair<const char*, int32_t*>{"x", &trim.x},
                                        {"y", &trim.y},
                                        {"width", &trim.width},
                                        {"height", &trim.height},
                                        {"full_width", &trim.full_width},
                                        {"full_height", &trim.full_height}}) {
        if (key_ == name) return Narrow(value, *field);
      }
      return false;
    }
    if (depth_ == 5 && list_ == List::Inputs) {
      FileIdentity& identity = entry_->inputs.back().identity;
      if (key_ == "size")
        identity.size = size;
      else if (key_ == "mtime_ns")
        identity.mtime_ns = value;
      else if (key_ == "device")
        identity.device = size;
      else if (key_ == "inode")
        identity.inode = size;
      else if (key_ == "ctime_ns")
        identity.ctime_ns = value;
      else if (key_ == "opened_ns")
        identity.opened_ns = value;
      else
        return false;
      return true;
    }
    if (depth_ == 5 && list_ == List::Outputs) {
      OutputStamp& output = entry_->outputs.back();
      if (key_ == "size")
        output.size = size;
      else if (key_ == "mtime_ns")
        output.mtime_ns = value;
      else if (key_ == "inode")
        output.inode = size;
      else
        return false;
      return true;
    }
    return false;
  }
  static bool Narrow(int64_t value, int32_t& field) {
    if (value < 0 || value > INT32_MAX) return false;
    field = static_cast<int32_t>(value);
    return true;
  }

  int depth_ = 0;
  std::string key_;
  List list_ = List::None;
  BuildEntry* entry_ = nullptr;
};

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
  RecordReader reader;
  try {
    if (!json::sax_parse(text, &reader) || !reader.layout_seen) return {};
  } catch (const std::exception&) {  // a bad hash, a parse error
    return {};
  }
  // An entry with a field missing is caught by its comparison with the run's: made again.
  return std::move(reader.record);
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

std::optional<OutputStamp> StampOutput(const std::string& path, const FileStatus* status) {
  const std::optional<FileIdentity> now = CurrentStatus(path, status);
  if (!now) return std::nullopt;
  return OutputStamp{path, now->size, now->mtime_ns, now->inode};
}

bool InputsUnchanged(const std::vector<InputStamp>& expected, const FileStatus* status) {
  return std::all_of(expected.begin(), expected.end(), [&](const InputStamp& input) {
    const std::optional<FileIdentity> now = CurrentStatus(input.path, status);
    return now && FileStillHolds(input.path, input.identity, &*now);
  });
}

bool OutputsUnchanged(const std::vector<OutputStamp>& expected, const FileStatus* status) {
  return std::all_of(expected.begin(), expected.end(), [&](const OutputStamp& output) {
    return StampOutput(output.path, status) == output;
  });
}

}  // namespace foot::cli
