// The library's ".f" files read straight from the file: the header, then the pixels into
// the block itself, so that a picture is never held twice (file bytes and pixels).
#pragma once

#include <string>

#include "foot/formats.h"
#include "foot/formats/input_file_p.h"

namespace foot::formats {

// DecodeImage of the ".f" file open in File: refused with the header's fault (its fields
// and the file's length), else the pixels are read into the block Allocate gives, or, with
// options.facts_only, not read at all. With options.identify the source's hash is of every
// byte of the file, as IdentifyFile's.
DecodedImage DecodeFootFile(const std::string& file_name, InputFile& file,
                            const PixelBlockFor& allocate, const ReadOptions& options);

}  // namespace foot::formats
