#include "image_io.h"

#include "cli_error.h"
#include "foot/image/foot_manager.h"
#include "foot/support/file_stream.h"
#include "foot/support/path_routines.h"
#include "foot/support/text_routines.h"
#include "foot/tool/output_job.h"
#include "png_codec.h"

namespace foot::cli {

std::mutex& LibraryMutex() {
  static std::mutex mutex;
  return mutex;
}

void ConfigureStore() {
  std::lock_guard lock(LibraryMutex());
  tool::ApplyStoreSettings(*FootManager);
}

ImageFormat FormatOf(const std::string& file_name) {
  const std::string ext = LowerText(ExtractExt(file_name));
  if (ext == ".bmp") return ImageFormat::Bmp;
  if (ext == ".f") return ImageFormat::Foot;
  if (ext == ".png") return ImageFormat::Png;
  return ImageFormat::Unknown;
}

const char* FormatName(ImageFormat format) {
  switch (format) {
    case ImageFormat::Bmp:
      return "BMP";
    case ImageFormat::Foot:
      return "foot";
    case ImageFormat::Png:
      return "PNG";
    case ImageFormat::Unknown:
      break;
  }
  return "unknown";
}

void FootDeleter::operator()(TFoot* image) const {
  std::lock_guard lock(LibraryMutex());
  delete image;
}

FootPtr NewFoot() {
  std::lock_guard lock(LibraryMutex());
  return FootPtr(new TFoot());
}

void RequireInput(const std::string& file_name) {
  if (FormatOf(file_name) == ImageFormat::Unknown) {
    throw CliError("Cannot read \"" + file_name + "\": not a .bmp, .f or .png file.");
  }
  if (!FilePresent(file_name)) throw CliError("Cannot read \"" + file_name + "\": no such file.");
}

FootPtr LoadImage(const std::string& file_name, uint64_t max_pixels) {
  RequireInput(file_name);
  FootPtr image = NewFoot();
  if (FormatOf(file_name) == ImageFormat::Png) {
    // The block is made under the lock; the decoding runs without it.
    ReadPng(
        file_name,
        [&](int32_t width, int32_t height) {
          std::lock_guard lock(LibraryMutex());
          image->SetSize(width, height, false);
          return image->Data->Bits;
        },
        max_pixels);
    return image;
  }
  std::lock_guard lock(LibraryMutex());
  if (!image->LoadFromFile(file_name)) {
    throw CliError("Cannot read \"" + file_name + "\": the file was not loaded.");
  }
  return image;
}

void MakePrivate(TFoot& image) {
  std::lock_guard lock(LibraryMutex());
  image.MakeUnique(false);
}

void SaveImage(const TFoot& image, const std::string& file_name, int png_level) {
  const ImageFormat format = FormatOf(file_name);
  if (format == ImageFormat::Unknown) {
    throw CliError("Cannot write \"" + file_name + "\": not a .bmp, .f or .png file.");
  }
  // Every writer puts a complete file that is on disk in place of the old one, or leaves
  // the old one as it was. They need no lock: they read the image's own record and write
  // through a stream of their own; the log they may write to has a lock of its own.
  if (format == ImageFormat::Png) {
    PngWriteOptions png;
    png.Level = png_level;
    WritePng(file_name, image.Data->Bits, image.Data->Width, image.Data->Height, png);
  } else if (format == ImageFormat::Bmp) {
    TFoot::WriteBmp(file_name, image);
  } else {
    TFoot::WriteFootFile(file_name, image);
  }
}

}  // namespace foot::cli
