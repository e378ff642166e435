// The scalar blend kernels through DrawAt, beside memcpy of the same bytes and pixman's
// SRC and OVER on the same pixels, at 4096 x 4096 and 256 x 256; prints a table of
// pixels per second and ratios at the end.
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOOT_BUILD_BENCH=ON
//   ninja -C build/bench blend_bench && build/bench/bench/blend_bench
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "foot/foot.h"

namespace {

using foot::TFoot;

constexpr int kSizes[] = {4096, 256};

// Random pixels whose alpha is mostly 0 or 255, as in real sprites.
void FillRandom(TFoot& image, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::uniform_int_distribution<int> kind(0, 9);
  uint8_t* p = image.Data->Bits;
  for (int32_t i = 0; i < image.Data->PixelCount; ++i, p += 4) {
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(byte(random));
    const int k = kind(random);
    p[3] = static_cast<uint8_t>(k < 4 ? 0 : k < 8 ? 255 : byte(random));
  }
}

// A source and a destination of one size, filled once, with pixman views of the same
// bytes and a saved copy of the destination to start each benchmark from.
struct Pair {
  std::unique_ptr<TFoot> src, dst;
  std::vector<uint8_t> dst_start;
  pixman_image_t* psrc = nullptr;
  pixman_image_t* pdst = nullptr;

  explicit Pair(int size) : src(std::make_unique<TFoot>()), dst(std::make_unique<TFoot>()) {
    src->SetSize(size, size, false);
    dst->SetSize(size, size, false);
    FillRandom(*src, 1);
    FillRandom(*dst, 2);
    dst_start.assign(dst->Data->Bits, dst->Data->Bits + dst->Data->ByteSize);
    psrc =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size,
                                 reinterpret_cast<uint32_t*>(src->Data->Bits), src->Data->LineSize);
    pdst =
        pixman_image_create_bits(PIXMAN_a8r8g8b8, size, size,
                                 reinterpret_cast<uint32_t*>(dst->Data->Bits), dst->Data->LineSize);
  }
  ~Pair() {
    pixman_image_unref(psrc);
    pixman_image_unref(pdst);
  }
  Pair(const Pair&) = delete;
  Pair& operator=(const Pair&) = delete;
  void Reset() { std::memcpy(dst->Data->Bits, dst_start.data(), dst_start.size()); }
};

std::map<int, std::unique_ptr<Pair>>& Pairs() {
  static std::map<int, std::unique_ptr<Pair>> pairs;
  return pairs;
}

Pair& PairOf(int size) {
  auto& slot = Pairs()[size];
  if (!slot) slot = std::make_unique<Pair>(size);
  return *slot;
}

// "Base/Size", the benchmark's name.
std::string NameOf(const std::string& base, int size) {
  std::string name = base;
  name += '/';
  name += std::to_string(size);
  return name;
}

void Finish(benchmark::State& state, int size) {
  const auto pixels = static_cast<int64_t>(size) * size;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void Memcpy(benchmark::State& state, int size) {
  Pair& pair = PairOf(size);
  pair.Reset();
  const auto bytes = static_cast<std::size_t>(pair.src->Data->ByteSize);
  for (auto _ : state) {
    std::memcpy(pair.dst->Data->Bits, pair.src->Data->Bits, bytes);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

void Pixman(benchmark::State& state, int size, pixman_op_t op) {
  Pair& pair = PairOf(size);
  pair.Reset();
  for (auto _ : state) {
    pixman_image_composite32(op, pair.psrc, nullptr, pair.pdst, 0, 0, 0, 0, 0, 0, size, size);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

void DrawAt(benchmark::State& state, int size, uint8_t opacity, uint32_t mode) {
  Pair& pair = PairOf(size);
  pair.Reset();
  for (auto _ : state) {
    pair.src->DrawAt(pair.dst.get(), foot::MakePoint(0, 0), opacity, mode, false);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

struct Kernel {
  const char* name;
  uint8_t opacity;
  uint32_t mode;
};
constexpr Kernel kKernels[] = {
    {"CopyAll", 255, foot::dmCopy},
    {"BlendAllOpaque", 255, foot::dmBlend | foot::dfOpaqueDest},
    {"BlendAllOver", 255, foot::dmBlend},
    {"FadeAllOpaque", 128, foot::dmFade | foot::dfOpaqueDest},
    {"BlendFadeAllOver", 128, foot::dmBlendFade},
};
constexpr const char* kReferences[] = {"memcpy", "pixman_SRC", "pixman_OVER"};

// Prints as usual and keeps each benchmark's pixels per second for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      const auto it = run.counters.find("items_per_second");
      if (it != run.counters.end() && run.run_type == Run::RT_Iteration) {
        rates_[run.benchmark_name()] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\n| size | kernel | Mpixels/s | / memcpy | / pixman SRC | / pixman OVER |\n");
    std::printf("|---|---|---|---|---|---|\n");
    for (const int size : kSizes) {
      const double memcpy_rate = Rate(NameOf("memcpy", size));
      const double src_rate = Rate(NameOf("pixman_SRC", size));
      const double over_rate = Rate(NameOf("pixman_OVER", size));
      auto row = [&](const std::string& name) {
        const double rate = Rate(NameOf(name, size));
        if (rate <= 0) return;
        std::printf("| %d | %s | %.0f | %.3f | %.3f | %.3f |\n", size, name.c_str(), rate / 1e6,
                    rate / memcpy_rate, rate / src_rate, rate / over_rate);
      };
      for (const char* name : kReferences)
        row(name);
      for (const Kernel& k : kKernels)
        row(k.name);
    }
  }

 private:
  double Rate(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates_;
};

void Register() {
  for (const int size : kSizes) {
    benchmark::RegisterBenchmark(NameOf("memcpy", size).c_str(), Memcpy, size);
    benchmark::RegisterBenchmark(NameOf("pixman_SRC", size).c_str(), Pixman, size, PIXMAN_OP_SRC);
    benchmark::RegisterBenchmark(NameOf("pixman_OVER", size).c_str(), Pixman, size, PIXMAN_OP_OVER);
    for (const Kernel& k : kKernels) {
      benchmark::RegisterBenchmark(NameOf(k.name, size).c_str(), DrawAt, size, k.opacity, k.mode);
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  foot::LibraryOptions options;
  options.log_path = (std::filesystem::temp_directory_path() / "foot_blend_bench.log").string();
  foot::InitLibrary(std::move(options));
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  Pairs().clear();
  foot::DoneLibrary();
  benchmark::Shutdown();
  return 0;
}
