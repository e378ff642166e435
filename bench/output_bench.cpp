// The Output job's file half on 4096 x 4096 files, the tool's own steps (load the face BMP,
// import the mask BMP's average as alpha, save Output\foot.f in a working directory) against the
// plain file work of the same size in the same run: read() both files into fresh blocks and write
// the ".f" bytes from a fresh block to a fresh file. Prints the ratio at the end.
//
//   ninja -C build/bench output_bench && build/bench/bench/output_bench
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <system_error>
#include <utility>

#include "bench_files.h"
#include "foot/foot.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/tool/output_job.h"
#include "ratio_reporter.h"

namespace {

constexpr int32_t Side = 4096;
constexpr std::size_t ImageBytes = std::size_t{Side} * Side * 4;

struct Files {
  std::filesystem::path dir;
  std::string face, mask, out;  // Out is the job's output in the working directory Dir
};

const Files& TheFiles() {
  static const Files files = [] {
    Files f;
    f.dir = std::filesystem::temp_directory_path() / ("foot-output-" + std::to_string(::getpid()));
    std::filesystem::create_directories(f.dir / foot::tool::OutputFolder);
    f.face = (f.dir / "face.bmp").string();
    f.mask = (f.dir / "mask.bmp").string();
    f.out = foot::platform::HostFileName(foot::tool::OutputPath(f.dir.string()));
    foot::bench::WriteBmp24(f.face, Side, 1);
    foot::bench::WriteBmp24(f.mask, Side, 2);
    return f;
  }();
  return files;
}

void BM_Output_Foot(benchmark::State& state) {
  const Files& f = TheFiles();
  std::filesystem::remove(f.out);
  for (auto _ : state)
    foot::tool::WriteOutputFile(f.face, f.mask, foot::asAverage, f.dir.string());
  std::error_code error;
  if (std::filesystem::file_size(f.out, error) != ImageBytes + 24)
    state.SkipWithError("save failed");
}

// read() of a whole file into a fresh block.
void ReadInto(const std::string& name) {
  const int fd = ::open(name.c_str(), O_RDONLY);
  struct stat st {};
  ::fstat(fd, &st);
  const auto size = static_cast<std::size_t>(st.st_size);
  auto* block = static_cast<uint8_t*>(std::malloc(size));
  std::size_t done = 0;
  while (done < size) {
    const ssize_t n = ::read(fd, block + done, size - done);
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  benchmark::DoNotOptimize(block);
  std::free(block);
  ::close(fd);
}

void BM_Output_Files(benchmark::State& state) {
  const Files& f = TheFiles();
  for (auto _ : state) {
    ReadInto(f.face);
    ReadInto(f.mask);
    // The ".f" bytes: filled in fresh memory (as the job makes its pixels), then written.
    auto* block = static_cast<uint8_t*>(std::malloc(ImageBytes + 24));
    std::memset(block, 1, ImageBytes + 24);
    const int fd = ::open(f.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t done = 0;
    while (done < ImageBytes + 24) {
      const ssize_t n = ::write(fd, block + done, ImageBytes + 24 - done);
      if (n <= 0) break;
      done += static_cast<std::size_t>(n);
    }
    ::close(fd);
    std::free(block);
  }
}

BENCHMARK(BM_Output_Foot)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_Output_Files)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  foot::bench::StartLibraryForFiles();
  benchmark::Initialize(&argc, argv);
  foot::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  const double ours = reporter.Mean("BM_Output_Foot");
  const double files = reporter.Mean("BM_Output_Files");
  if (ours > 0 && files > 0) {
    std::printf("\n| task | libfoot ms | files ms | libfoot / files |\n|---|---|---|---|\n");
    std::printf("| Output job, 4096 x 4096 | %.1f | %.1f | %.2f |\n", ours, files, ours / files);
  }
  foot::DoneLibrary();
  std::filesystem::remove_all(TheFiles().dir);
  benchmark::Shutdown();
  return 0;
}
