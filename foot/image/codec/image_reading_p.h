// What the file readers share: the frame that takes a named record from the store and
// fills it, the refusal of a file, and the file's length.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "foot/image/foot_data.h"
#include "foot/image/foot_object.h"
#include "foot/support/file_stream.h"

namespace foot {

// Fills a record from an open stream. It sets the record's fields only once the whole
// file has been read.
using FillRecord = std::function<void(TAFileStream& stream, TFootData& rec)>;

// Releases the image's record, acquires the one named by the completed file name and,
// unless that record already holds the file, fills it through a read stream on
// file_name. True when the file was read. On an error (the release of the old record
// included) the acquired record is released, the image gets a fresh empty record, and the
// error passes on.
bool ReadThroughStore(const std::string& file_name, TFoot& image, const FillRecord& fill);

// Raises the library's Exception for a file the readers cannot represent:
// Cannot read <kind> file "<file_name>": <reason>.
[[noreturn]] void RefuseFile(const char* kind, const std::string& file_name,
                             const std::string& reason, const char* location,
                             const TObject* raiser);

// The stream's length, leaving the position at the end; a file too long for 32-bit
// positions counts as INT32_MAX bytes (nothing past that can be read anyway).
int64_t StreamLength(TAFileStream& stream);

}  // namespace foot
