// What the fuzz targets share: the started library, the input written to a file of the
// right extension, and the checks every loaded image must pass.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foot/image/foot_object.h"

namespace foot::fuzz {

// Starts the library once, with its log thrown away.
void StartLibrary();
// Writes the input to a per-process file whose name ends in Extension; returns its name.
std::string WriteInput(const uint8_t* data, std::size_t size, const char* extension);
// Traps unless the image's record is valid: consistent sizes and a readable block of
// exactly ByteSize bytes (ASan reports any byte outside it).
void CheckImage(const TFoot& image);
// Traps unless the store holds Expected records.
void CheckRecordCount(int32_t expected);
// Loads the input, as a file whose name ends in Extension, into an image that held
// pixels before; a refusal or a stream error is expected, and the image and the store
// must be valid afterwards either way.
int LoadInput(const uint8_t* data, std::size_t size, const char* extension);

}  // namespace foot::fuzz
