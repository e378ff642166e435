// The blend kernels as installed at start (the vector kernels where the processor has
// them), the same kernels of the level below (called in turn with them, on the same
// buffers) and the scalar reference kernels, beside
// memcpy of the same bytes and pixman's SRC and OVER on the same pixels, at 4096 x 4096,
// 1024 x 1024 and 256 x 256, with two kinds of source alpha: uniform random, and
// sprite-like (runs of 0 and 255 with a few per cent in between at their edges). Buffers
// are written once before timing. Prints a table per size of pixels per second and
// ratios at the end (bench/blend_table.sh keeps only those).
//
//   cmake -S . -B build/bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DFOOT_BUILD_BENCH=ON
//   ninja -C build/bench blend_bench && build/bench/bench/blend_bench
#include <benchmark/benchmark.h>
#include <pixman.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foot/foot.h"
#include "foot/image/blend/blend_kernels.h"

namespace {

using foot::BlendKernelInfo;
using foot::TFoot;

constexpr int Sizes[] = {4096, 1024, 256};
enum class Alpha { Uniform, Sprite };
constexpr Alpha Alphas[] = {Alpha::Uniform, Alpha::Sprite};
const char* NameOf(Alpha a) {
  return a == Alpha::Uniform ? "uniform" : "sprite";
}

// Random colour; alpha uniform, or in runs of 0 and 255 (16 to 256 pixels) with 2 to 6
// pixels of other values where a run ends.
void FillRandom(TFoot& image, Alpha kind, uint32_t seed) {
  std::mt19937 random(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  uint8_t* p = image.Data->Bits;
  int run = 0;
  int edge = 0;
  uint8_t alpha = 0;
  for (int32_t i = 0; i < image.Data->PixelCount; ++i, p += 4) {
    for (int c = 0; c < 3; ++c)
      p[c] = static_cast<uint8_t>(byte(random));
    if (kind == Alpha::Uniform) {
      p[3] = static_cast<uint8_t>(byte(random));
      continue;
    }
    if (run == 0 && edge == 0) {
      run = 16 + byte(random) % 241;
      edge = 2 + byte(random) % 5;
      alpha = byte(random) < 128 ? 0 : 255;
    }
    if (run > 0) {
      --run;
      p[3] = alpha;
    } else {
      --edge;
      p[3] = static_cast<uint8_t>(1 + byte(random) % 254);
    }
  }
}

// A source and a destination of one size and alpha kind, filled once, with pixman views
// of the same bytes and a saved copy of the destination to start each benchmark from.
struct Pair {
  std::unique_ptr<TFoot> src, dst;
  std::vector<uint8_t> dst_start;
  pixman_image_t* psrc = nullptr;
  pixman_image_t* pdst = nullptr;

  Pair(int size, Alpha kind) : src(std::make_unique<TFoot>()), dst(std::make_unique<TFoot>()) {
    src->SetSize(size, size, false);
    dst->SetSize(size, size, false);
    FillRandom(*src, kind, 1);
    FillRandom(*dst, kind, 2);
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
  foot::TBlendContext Context() const {
    foot::TBlendContext c;
    c.Width = src->Data->Width;
    c.Height = src->Data->Height;
    c.Src = src->Data->Bits;
    c.Dst = dst->Data->Bits;
    return c;
  }
};

std::map<std::pair<int, Alpha>, std::unique_ptr<Pair>>& Pairs() {
  static std::map<std::pair<int, Alpha>, std::unique_ptr<Pair>> pairs;
  return pairs;
}

Pair& PairOf(int size, Alpha kind) {
  auto& slot = Pairs()[{size, kind}];
  if (!slot) slot = std::make_unique<Pair>(size, kind);
  return *slot;
}

// "Base/Size/Alpha", the benchmark's name.
std::string NameOf(const std::string& base, int size, Alpha kind) {
  return base + '/' + std::to_string(size) + '/' + NameOf(kind);
}

void Finish(benchmark::State& state, int size) {
  const auto pixels = static_cast<int64_t>(size) * size;
  state.SetItemsProcessed(state.iterations() * pixels);
  state.SetBytesProcessed(state.iterations() * pixels * 4);
}

void Memcpy(benchmark::State& state, int size, Alpha kind) {
  Pair& pair = PairOf(size, kind);
  pair.Reset();
  const auto bytes = static_cast<std::size_t>(pair.src->Data->ByteSize);
  for (auto _ : state) {
    std::memcpy(pair.dst->Data->Bits, pair.src->Data->Bits, bytes);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

void Pixman(benchmark::State& state, int size, Alpha kind, pixman_op_t op) {
  Pair& pair = PairOf(size, kind);
  pair.Reset();
  for (auto _ : state) {
    pixman_image_composite32(op, pair.psrc, nullptr, pair.pdst, 0, 0, 0, 0, 0, 0, size, size);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

// Opacity 128 for the modes weighted by it, 255 for the others.
uint8_t OpacityOf(const BlendKernelInfo& k) {
  return (k.Mode & foot::dmOpacity) != 0 ? 128 : 255;
}

// The level below the one installed at start, and its kernels (none below SSE2: the
// reference is measured apart).
struct LowerLevel {
  foot::SimdLevel level = foot::SimdLevel::Scalar;
  std::array<foot::TBlendKernel, foot::BlendKernelCount> kernels{};
};

LowerLevel& Lower() {
  static LowerLevel lower;
  return lower;
}

void TakeLowerLevel() {
  const foot::SimdLevel active = foot::ActiveSimdLevel();
  if (active <= foot::SimdLevel::Sse2) return;
  LowerLevel& lower = Lower();
  lower.level = static_cast<foot::SimdLevel>(static_cast<int>(active) - 1);
  foot::SetSimdLevelCap(lower.level);
  lower.kernels = foot::BlendKernels;
  foot::SetSimdLevelCap(active);
}

// The kernel over the whole image: the installed one or the reference.
void Kernel(benchmark::State& state, int size, Alpha kind, std::size_t index, bool reference) {
  Pair& pair = PairOf(size, kind);
  pair.Reset();
  const BlendKernelInfo& k = foot::BlendKernelInfos[index];
  const foot::TBlendKernel kernel = reference ? k.Reference : foot::BlendKernels[index];
  const foot::TBlendContext context = pair.Context();
  const uint8_t op = OpacityOf(k);
  for (auto _ : state) {
    kernel(context, op);
    benchmark::ClobberMemory();
  }
  Finish(state, size);
}

// The installed kernel and the level below's, called in turn on the same buffers, the
// first of the two changing each iteration: the ratio of their times is then free of
// what moves between runs seconds apart (where the pages lie, other work on the machine),
// which at 4096 x 4096, where both wait on memory, is larger than the difference. The
// benchmark's time is the installed kernel's; "lower_ratio" is the lower's time over it.
void PairedKernel(benchmark::State& state, int size, Alpha kind, std::size_t index) {
  Pair& pair = PairOf(size, kind);
  pair.Reset();
  const BlendKernelInfo& k = foot::BlendKernelInfos[index];
  const foot::TBlendKernel kernels[2] = {foot::BlendKernels[index], Lower().kernels[index]};
  const foot::TBlendContext context = pair.Context();
  const uint8_t op = OpacityOf(k);
  double seconds[2] = {0, 0};
  int first = 0;
  for (auto _ : state) {
    double installed = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const int which = first ^ turn;
      const auto start = std::chrono::steady_clock::now();
      kernels[which](context, op);
      benchmark::ClobberMemory();
      const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
      seconds[which] += took.count();
      if (which == 0) installed = took.count();
    }
    state.SetIterationTime(installed);
    first ^= 1;
  }
  state.counters["lower_ratio"] = seconds[0] > 0 ? seconds[1] / seconds[0] : 0;
  Finish(state, size);
}

// The kernels measured against their scalar reference at 4096 as well.
bool Headline(const BlendKernelInfo& k) {
  return k.Id == foot::BlendKernelId::CopyAll || k.Id == foot::BlendKernelId::BlendAllOpaque ||
         k.Id == foot::BlendKernelId::BlendAllOver;
}

// Prints as usual and keeps each benchmark's pixels per second for the ratio table.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    for (const Run& run : runs) {
      // With --benchmark_repetitions the median stands for the benchmark.
      const auto it = run.counters.find("items_per_second");
      if (it == run.counters.end()) continue;
      if (run.run_type == Run::RT_Iteration || run.aggregate_name == "median") {
        const std::string& name = run.run_name.function_name;
        rates_[name] = it->second.value;
        const auto lower = run.counters.find("lower_ratio");
        if (lower != run.counters.end()) lower_ratios_[name] = lower->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  // One table per size: each kernel's pixels per second and its speed against the
  // reference and the level below, its time against memcpy and pixman OVER, for both
  // kinds of alpha.
  void PrintRatios() const {
    const char* lower =
        Lower().level > foot::SimdLevel::Scalar ? foot::SimdLevelName(Lower().level) : "lower";
    std::printf("\nlevel: %s\n", foot::SimdLevelName(foot::ActiveSimdLevel()));
    for (const int size : Sizes) {
      std::printf("\n%d x %d, Mpixels/s; x: speed against; t: time against\n\n", size, size);
      std::printf("| kernel |");
      for (const Alpha kind : Alphas) {
        std::printf(" %s | x scalar | x %s | t memcpy | t OVER |", NameOf(kind), lower);
      }
      std::printf("\n|---|---|---|---|---|---|---|---|---|---|---|\n");
      auto row = [&](const std::string& name, const std::string& label) {
        if (Rate(NameOf(name, size, Alpha::Uniform)) <= 0 &&
            Rate(NameOf(name, size, Alpha::Sprite)) <= 0) {
          return;  // filtered out
        }
        std::printf("| %s |", label.c_str());
        for (const Alpha kind : Alphas) {
          const double rate = Rate(NameOf(name, size, kind));
          const double memcpy_rate = Rate(NameOf("memcpy", size, kind));
          const double over_rate = Rate(NameOf("pixman_OVER", size, kind));
          std::printf(" %.0f | %s | %s | %s | %s |", rate / 1e6,
                      Ratio(rate, Rate(NameOf("ref_" + name, size, kind)), 1).c_str(),
                      LowerRatio(NameOf(name, size, kind)).c_str(),
                      Ratio(memcpy_rate, rate, 2).c_str(), Ratio(over_rate, rate, 2).c_str());
        }
        std::printf("\n");
      };
      row("memcpy", "memcpy");
      row("pixman_SRC", "pixman SRC");
      row("pixman_OVER", "pixman OVER");
      for (const BlendKernelInfo& k : foot::BlendKernelInfos)
        row(k.Name, k.Name);
    }
  }

 private:
  // a / b, or "-" where either did not run.
  static std::string Ratio(double a, double b, int digits) {
    if (a <= 0 || b <= 0) return "-";
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, a / b);
    return text;
  }
  // The speed against the level below, from the paired runs.
  std::string LowerRatio(const std::string& name) const {
    const auto it = lower_ratios_.find(name);
    return it == lower_ratios_.end() ? "-" : Ratio(it->second, 1, 2);
  }
  double Rate(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates_;
  std::map<std::string, double> lower_ratios_;
};

void Register() {
  for (const int size : Sizes) {
    for (const Alpha kind : Alphas) {
      benchmark::RegisterBenchmark(NameOf("memcpy", size, kind).c_str(), Memcpy, size, kind);
      benchmark::RegisterBenchmark(NameOf("pixman_SRC", size, kind).c_str(), Pixman, size, kind,
                                   PIXMAN_OP_SRC);
      benchmark::RegisterBenchmark(NameOf("pixman_OVER", size, kind).c_str(), Pixman, size, kind,
                                   PIXMAN_OP_OVER);
      for (std::size_t i = 0; i < foot::BlendKernelCount; ++i) {
        const BlendKernelInfo& k = foot::BlendKernelInfos[i];
        if (Lower().level > foot::SimdLevel::Scalar) {
          benchmark::RegisterBenchmark(NameOf(k.Name, size, kind).c_str(), PairedKernel, size, kind,
                                       i)
              ->UseManualTime();
        } else {
          benchmark::RegisterBenchmark(NameOf(k.Name, size, kind).c_str(), Kernel, size, kind, i,
                                       false);
        }
        if (size == 256 || Headline(k)) {
          benchmark::RegisterBenchmark(NameOf(std::string("ref_") + k.Name, size, kind).c_str(),
                                       Kernel, size, kind, i, true);
        }
      }
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  foot::LibraryOptions options;
  options.log_path = (std::filesystem::temp_directory_path() / "foot_blend_bench.log").string();
  foot::InitLibrary(std::move(options));
  TakeLowerLevel();
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  Pairs().clear();
  foot::DoneLibrary();
  benchmark::Shutdown();
  return 0;
}
