/*
 * Helpers the fuzz targets share. StartLibrary sets the library up with its log discarded.
 * WriteInput puts each input in a per-process temporary file. LoadInput loads that file over a 2 x
 * 3 image, then checks that the image's record and painting header still agree and that the
 * manager holds as many records as before. A failed check prints its name and aborts.
 */
#include "fuzz_support.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>

#include "foot/image/foot_manager.h"
#include "foot/image/library_init.h"
#include "foot/support/exception.h"

namespace foot::fuzz {

namespace {

[[noreturn]] void Fail(const char* what) {
  std::fprintf(stderr, "fuzz check failed: %s\n", what);
  std::abort();
}

}  // namespace

void StartLibrary() {
  // The flag makes only the first call initialise the library; later calls return at once.
  static bool started = false;
  if (started) return;
  started = true;
  LibraryOptions options;
  // Every refused input is a log entry: thrown away, not shown on standard error.
  options.log_path = "/dev/null";
  options.log_fallback = platform::LogFile::Fallback::Discard;
  InitLibrary(std::move(options));
}

std::string WriteInput(const uint8_t* data, std::size_t size, const char* extension) {
  static const std::filesystem::path dir = [] {
    // The process id in the folder name gives each fuzzing process a folder of its own.
    auto d = std::filesystem::temp_directory_path() / ("foot-fuzz-" + std::to_string(::getpid()));
    std::filesystem::create_directories(d);
    return d;
  }();
  // One name serves every input, so each call writes over the previous input's file.
  const std::string name = (dir / (std::string("input") + extension)).string();
  FILE* f = std::fopen(name.c_str(), "wb");
  if (f == nullptr) Fail("cannot write the input file");
  // An empty input still leaves an empty file behind, since fwrite is skipped for size 0.
  if (size != 0 && std::fwrite(data, 1, size, f) != size) Fail("short write of the input");
  std::fclose(f);
  return name;
}

void CheckImage(const TFoot& image) {
  const TFootData* d = image.Data;
  if (d == nullptr) Fail("image without a record");
  if (d->Width < 0 || d->Height < 0) Fail("negative size");
  // The products are taken in int64_t, so they cannot overflow before they are compared.
  if (int64_t{d->Width} * d->Height != d->PixelCount) Fail("pixel count");
  if (int64_t{d->PixelCount} * 4 != d->ByteSize) Fail("byte size");
  if (int64_t{d->Width} * 4 != d->LineSize) Fail("line size");
  if ((d->Bits == nullptr) != (d->ByteSize == 0)) Fail("block and byte size disagree");
  // biHeight holds the negative of Height (a top-down bitmap), so any other value means the header
  // did not follow a size change.
  if (image.BitmapInfo.bmiHeader.biWidth != d->Width ||
      image.BitmapInfo.bmiHeader.biHeight != -d->Height) {
    Fail("stale painting header");
  }
  // Every byte is read into a volatile sink, so the reads stay in and the sanitizers see a block
  // shorter than ByteSize.
  unsigned sum = 0;
  for (int32_t i = 0; i < d->ByteSize; ++i)
    sum += d->Bits[i];
  volatile unsigned sink = sum;
  (void)sink;
}

void CheckRecordCount(int32_t expected) {
  if (FootManager->DataCount != expected) Fail("record count");
}

int LoadInput(const uint8_t* data, std::size_t size, const char* extension) {
  StartLibrary();
  const int32_t records = FootManager->DataCount;
  const std::string file = WriteInput(data, size, extension);
  {
    TFoot image;
    image.SetSize(2, 3, false);
    try {
      image.LoadFromFile(file);
    } catch (const Exception&) {
      // A refused file or a stream error: the image must still be valid below.
    }
    CheckImage(image);
  }
  // The check runs after the block closes, so the image is destroyed and its record no longer
  // counts.
  CheckRecordCount(records);
  return 0;
}

}  // namespace foot::fuzz
