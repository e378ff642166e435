// Images in and out of the program: the three file formats by extension, every call into
// the library serialised on one lock, outputs written atomically.
//
// The library's pixel store (FootManager) keeps its lists without a lock, so every call
// that makes, frees, loads, resizes, copies or draws an image holds LibraryMutex. What
// runs without it works only on an image's own record (pixel edits, PNG coding, the BMP
// and ".f" writers, which touch nothing of the store): with sharing by name off, a
// record with one user is reached by no other thread.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "foot/image/foot_object.h"

namespace foot::cli {

std::mutex& LibraryMutex();

// Runs the store as the desktop tool does: every load reads its file afresh into a
// record of its own.
void ConfigureStore();

enum class ImageFormat { Bmp, Foot, Png, Unknown };

// By the lower-cased extension: ".bmp", ".f", ".png".
ImageFormat FormatOf(const std::string& file_name);
// "BMP", "foot", "PNG".
const char* FormatName(ImageFormat format);

// An image freed under the lock.
struct FootDeleter {
  void operator()(TFoot* image) const;
};
using FootPtr = std::unique_ptr<TFoot, FootDeleter>;

// A new 0 x 0 image.
FootPtr NewFoot();

// Throws CliError when the file is not there (or is a folder) or its extension is none
// of the three.
void RequireInput(const std::string& file_name);

// Loads a ".bmp", ".f" or ".png" file; a PNG of more than max_pixels pixels is refused
// before its pixels are allocated. Refusals pass out as the library's Exception (BMP,
// ".f") or CliError (PNG); a missing file or unknown extension is a CliError.
FootPtr LoadImage(const std::string& file_name, uint64_t max_pixels);

// Gives the image a record of its own, so its pixels may be changed without the lock.
void MakePrivate(TFoot& image);

// Writes the image to file_name in the format of its extension, through a temporary file
// beside it; a PNG is compressed at png_level. Throws CliError or the library's Exception;
// the file is then as it was.
void SaveImage(const TFoot& image, const std::string& file_name, int png_level);

}  // namespace foot::cli
