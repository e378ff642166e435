/*
 * Guards every call that touches the library's pixel store with one process-wide mutex: applying
 * store settings, and making, freeing, resizing and unsharing images. LoadImage takes the lock
 * only inside the decoder's allocation callback, so the decoding itself runs unlocked into the
 * block just sized.
 */
#include "image_io.h"

#include <filesystem>
#include <system_error>
#include <utility>

#include "cli_error.h"
#include "foot/image/foot_manager.h"
#include "foot/tool/output_job.h"

namespace foot::cli {

std::mutex& LibraryMutex() {
  // A function-local static is built once, on the first call, and its construction is thread-safe,
  // so every caller gets the same lock.
  static std::mutex mutex;
  return mutex;
}

void ConfigureStore() {
  std::lock_guard lock(LibraryMutex());
  tool::ApplyStoreSettings(*FootManager);
}

void FootDeleter::operator()(TFoot* image) const {
  std::lock_guard lock(LibraryMutex());
  delete image;
}

FootPtr NewFoot() {
  std::lock_guard lock(LibraryMutex());
  return FootPtr(new TFoot());
}

FootPtr LoadImage(const std::string& file_name, const ReadOptions& options, DecodedImage* decoded) {
  FootPtr image = NewFoot();
  // The block is made under the lock; the decoding runs without it.
  DecodedImage found = DecodeImage(
      file_name,
      [&](int32_t width, int32_t height) {
        std::lock_guard lock(LibraryMutex());
        image->SetSize(width, height, false);
        return image->Data->Bits;
      },
      options);
  // The decoder's findings are moved out only when the caller asks for them; otherwise they go
  // away with found.
  if (decoded != nullptr) *decoded = std::move(found);
  return image;
}

void MakeFolderOf(const std::string& file_name) {
  const std::filesystem::path folder = std::filesystem::path(file_name).parent_path();
  // A bare file name has no parent folder, so nothing is made.
  if (folder.empty()) return;
  std::error_code error;
  std::filesystem::create_directories(folder, error);
  if (error) {
    throw CliError("Cannot make the folder \"" + folder.string() + "\": " + error.message() + ".");
  }
}

void MakePrivate(TFoot& image) {
  std::lock_guard lock(LibraryMutex());
  image.MakeUnique(false);
}

}  // namespace foot::cli
