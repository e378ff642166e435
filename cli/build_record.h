// The build record of foot compose: for each face, what its outputs were made from (the
// inputs as read, the options that shape the outputs, foot's version) and the outputs as
// they were put in place, kept in one small file in each output folder. A face is done
// again unless its record still matches exactly: mtimes alone cannot tell that an option
// changed, that a fallback mask appeared with an old time, or that a face was replaced
// while it was read.
//
// The record is a cache: a missing, foreign or corrupt one means "rebuild", never an
// error.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "file_status.h"
#include "foot/formats.h"

namespace foot::cli {

// The file that holds an output folder's record.
inline constexpr const char* BuildRecordName = ".foot-build";

// An input of a face's work as it was read.
struct InputStamp {
  std::string role;  // "face", "mask" or "background"
  std::string path;  // as the run named it
  FileIdentity identity;
  bool operator==(const InputStamp&) const = default;
};

// An output as it was put in place.
struct OutputStamp {
  std::string path;
  uint64_t size = 0;
  int64_t mtime_ns = 0;
  uint64_t inode = 0;
  bool operator==(const OutputStamp&) const = default;
};

// The box --trim kept: its place and size, and the size of the sprite before.
struct TrimRecord {
  int32_t x = 0, y = 0, width = 0, height = 0;
  int32_t full_width = 0, full_height = 0;
  bool operator==(const TrimRecord&) const = default;
};

// What one face's outputs were made from.
struct BuildEntry {
  std::string recipe;  // the options that shape the outputs and foot's version, as one text
  std::vector<InputStamp> inputs;    // in the order the work reads them
  std::vector<OutputStamp> outputs;  // the sprite, then the preview
  int32_t width = 0, height = 0;     // the sprite as written
  std::optional<TrimRecord> trim;
  bool operator==(const BuildEntry&) const = default;
};

// The entries of one output folder by the sprite's file name.
using BuildRecord = std::map<std::string, BuildEntry>;

// The record in Folder; empty when it is missing, unreadable, foreign or corrupt.
BuildRecord ReadBuildRecord(const std::string& folder);

// Writes the record into Folder through the safe write path, without a flush to disk: a
// crash may lose it, which only makes its faces again. Throws what the write throws.
void WriteBuildRecord(const std::string& folder, const BuildRecord& record);

// The output as it is now (or as Status kept it, when given), or none when it is not a
// regular file.
std::optional<OutputStamp> StampOutput(const std::string& path, const FileStatus* status = nullptr);

// True when the inputs named by Expected hold what they held when recorded
// (FileStillHolds). Status, when given, holds the files' status taken a moment ago.
bool InputsUnchanged(const std::vector<InputStamp>& expected, const FileStatus* status);

// True when each output is still there as recorded.
bool OutputsUnchanged(const std::vector<OutputStamp>& expected, const FileStatus* status);

}  // namespace foot::cli
