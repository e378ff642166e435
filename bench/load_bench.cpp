// Loading a 4096 x 4096 24-bit BMP and importing a mask of that size, each against two
// references measured in the same run:
//   read()     the whole file into a newly allocated block of the image's size (the
//              limit: the first write to fresh memory is paid there too);
//   stb_image  its loader (for the mask, its load followed by the same alpha pass).
// Prints a ratio table after the usual report.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stb/stb_image.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "bench_files.h"
#include "foot/foot.h"
#include "ratio_reporter.h"

namespace {

// Width and height of both generated files, so each image holds 4096 * 4096 = 16,777,216 pixels.
constexpr int32_t Side = 4096;

// Paths of the two generated BMPs and of the folder holding them, shared by every benchmark and
// removed by main.
struct Files {
  std::filesystem::path dir;
  std::string picture;
  std::string mask;
};

const Files& TheFiles() {
  // The static local writes the folder and both files on the first call only, before any timed
  // loop. The process id in the folder name keeps concurrent runs apart.
  static const Files files = [] {
    Files f;
    f.dir = std::filesystem::temp_directory_path() / ("foot-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f.dir);
    f.picture = (f.dir / "picture.bmp").string();
    f.mask = (f.dir / "mask.bmp").string();
    foot::bench::WriteBmp24(f.picture, Side, 1);
    foot::bench::WriteBmp24(f.mask, Side, 2);
    return f;
  }();
  return files;
}

// read() of the whole file into a fresh block of BlockSize bytes.
void ReadWholeFile(const std::string& name, std::size_t block_size) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  struct stat st {};
  ::fstat(fd, &st);
  // The block size comes from the caller, not from the file. For the picture it is the decoded
  // RGBA size, so the reference allocates as much as a decoder would while writing only the file's
  // bytes.
  auto* block = static_cast<uint8_t*>(std::malloc(block_size));
  std::size_t done = 0;
  const auto size = static_cast<std::size_t>(st.st_size);
  // Loops because read() may return fewer bytes than asked; end of file or an error (n <= 0) stops
  // it.
  while (done < size) {
    const ssize_t n = ::read(fd, block + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // Keeps the compiler from dropping reads into a block that is freed without being looked at.
  benchmark::DoNotOptimize(block);
  benchmark::ClobberMemory();
  std::free(block);
  ::close(fd);
}

// Bytes of a decoded four-channel image: 4096 * 4096 * 4 = 67,108,864.
constexpr std::size_t ImageBytes = std::size_t{Side} * Side * 4;

// Each iteration builds a fresh TFoot, so allocating the pixels is timed along with decoding, as
// in both references.
void BM_Load_Foot(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    foot::TFoot image;
    if (!image.LoadFromFile(f.picture)) state.SkipWithError("load failed");
    benchmark::DoNotOptimize(image.Data->Bits);
  }
}

void BM_Load_Read(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state)
    ReadWholeFile(f.picture, ImageBytes);
}

void BM_Load_Stb(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    // Asks for 4 channels, although the file holds 3, so stb_image's output has the same RGBA size
    // as ImageBytes.
    stbi_uc* p = stbi_load(f.picture.c_str(), &w, &h, &n, 4);
    if (p == nullptr) state.SkipWithError("stb_image failed");
    benchmark::DoNotOptimize(p);
    stbi_image_free(p);
  }
}

// One image, sized once on first use, that both mask benchmarks write alpha into, so no iteration
// pays for a new allocation; main deletes it at the end.
foot::TFoot* MaskTarget() {
  static foot::TFoot* image = [] {
    auto* t = new foot::TFoot();
    t->SetSize(Side, Side, false);
    return t;
  }();
  return image;
}

void BM_Mask_Foot(benchmark::State& state) {
  const Files& f = TheFiles();
  foot::TFoot* image = MaskTarget();
  for (auto _ : state) {
    if (!image->ImportAlpha(f.mask, foot::asAverage, true)) state.SkipWithError("import failed");
    benchmark::ClobberMemory();
  }
}

void BM_Mask_Read(benchmark::State& state) {
  const Files& f = TheFiles();
  // Here the block has the file's own size, since the mask import writes into MaskTarget's
  // existing pixels rather than a new image.
  const auto file_size = static_cast<std::size_t>(std::filesystem::file_size(f.mask));
  for (auto _ : state)
    ReadWholeFile(f.mask, file_size);
}

void BM_Mask_Stb(benchmark::State& state) {
  const Files& f = TheFiles();
  foot::TFoot* image = MaskTarget();
  for (auto _ : state) {
    int w = 0, h = 0, n = 0;
    // Three channels are requested, then AverageToAlpha over w * h pixels writes the same target
    // as BM_Mask_Foot.
    stbi_uc* p = stbi_load(f.mask.c_str(), &w, &h, &n, 3);
    if (p == nullptr) state.SkipWithError("stb_image failed");
    foot::AverageToAlpha(image->Data->Bits, p, w * h);
    benchmark::ClobberMemory();
    stbi_image_free(p);
  }
}

// Real time instead of CPU time, so time spent waiting on the file system is counted.
BENCHMARK(BM_Load_Foot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Load_Stb)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mask_Foot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mask_Read)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Mask_Stb)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  foot::bench::StartLibraryForFiles();
  benchmark::Initialize(&argc, argv);
  foot::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  std::printf(
      "\n| task | libfoot ms | read() ms | stb_image ms | libfoot / read() | stb_image / libfoot "
      "|\n");
  std::printf("|---|---|---|---|---|---|\n");
  for (const char* task : {"Load", "Mask"}) {
    const double ours = reporter.Mean(std::string("BM_") + task + "_Foot");
    const double limit = reporter.Mean(std::string("BM_") + task + "_Read");
    const double stb = reporter.Mean(std::string("BM_") + task + "_Stb");
    // A mean of 0 means that benchmark was filtered out or every run of it failed, so the row is
    // skipped rather than divided by zero.
    if (ours == 0 || limit == 0 || stb == 0) continue;
    std::printf("| %s | %.2f | %.2f | %.2f | %.2f | %.2f |\n",
                std::string(task) == "Load" ? "load 4096x4096 24-bit BMP" : "import 4096x4096 mask",
                ours, limit, stb, ours / limit, stb / ours);
  }
  // Freed only after all runs, since every mask benchmark shares this image; then the library is
  // shut down and the temporary folder removed.
  delete MaskTarget();
  foot::DoneLibrary();
  std::filesystem::remove_all(TheFiles().dir);
  benchmark::Shutdown();
  return 0;
}
