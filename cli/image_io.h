// Images in and out of the program: every picture format read by content and written by
// extension (libfoot formats), every call into the library's pixel store serialised on
// one lock.
//
// The library's pixel store (FootManager) keeps its lists without a lock, so every call
// that makes, frees, loads, resizes, copies or draws an image holds LibraryMutex. What
// runs without it works only on an image's own record (pixel edits, decoding into a block
// made under the lock, WriteImage, which touches nothing of the store): with sharing by
// name off, a record with one user is reached by no other thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foot/formats.h"
#include "foot/image/foot_object.h"

namespace foot::cli {

std::mutex& LibraryMutex();

// Runs the store as the desktop tool does: every load reads its file afresh into a
// record of its own.
void ConfigureStore();

// An image freed under the lock.
struct FootDeleter {
  void operator()(TFoot* image) const;
};
using FootPtr = std::unique_ptr<TFoot, FootDeleter>;

// A new 0 x 0 image.
FootPtr NewFoot();

// Reads a picture of any format the library reads, by its content, as Options ask; one of
// more than their max_pixels pixels is refused before its pixels are allocated. Refusals
// pass out as the library's Exception, naming the file, the format and the reason.
// Decoded, when given, receives what the reading found (its identity when Options ask).
FootPtr LoadImage(const std::string& file_name, const ReadOptions& options,
                  DecodedImage* decoded = nullptr);

// Makes the folder that file_name goes into, with its parents, where it is missing.
// Throws CliError naming the folder and the system's reason.
void MakeFolderOf(const std::string& file_name);

// Gives the image a record of its own, so its pixels may be changed without the lock.
void MakePrivate(TFoot& image);

}  // namespace foot::cli
