// The blend kernels as installed at start (the vector kernels where the processor has
// them) and the scalar reference kernels, beside memcpy of the same bytes and pixman's
// SRC and OVER on the same pixels, at 4096 x 4096 and 256 x 256, with two kinds of
// source alpha: uniform random, and sprite-like (runs of 0 and 255 with a few per cent
// in between at their edges). Buffers are written once before timing. Prints a table of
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
#include <utility>
#include <vector>

#include "foot/foot.h"

namespace {

using foot::BlendKernelInfo;
using foot::TFoot;

constexpr int Sizes[] = {4096, 256};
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

// The kernel over the whole image: the installed one, or the reference.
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
        rates_[run.run_name.str()] = it->second.value;
      }
    }
    ConsoleReporter::ReportRuns(runs);
  }

  void PrintRatios() const {
    std::printf("\nlevel: %s\n", foot::SimdLevelName(foot::ActiveSimdLevel()));
    std::printf(
        "\n| size | alpha | kernel | Mpixels/s | scalar Mpixels/s | x scalar | time / memcpy | x "
        "pixman OVER |\n");
    std::printf("|---|---|---|---|---|---|---|---|\n");
    for (const int size : Sizes) {
      for (const Alpha kind : Alphas) {
        const double memcpy_rate = Rate(NameOf("memcpy", size, kind));
        const double over_rate = Rate(NameOf("pixman_OVER", size, kind));
        auto row = [&](const std::string& name, const std::string& label) {
          const double rate = Rate(NameOf(name, size, kind));
          if (rate <= 0) return;
          const double scalar = Rate(NameOf("ref_" + name, size, kind));
          std::string scalar_text = "-";
          std::string speedup = "-";
          if (scalar > 0) {
            scalar_text = Fixed(scalar / 1e6, 0);
            speedup = Fixed(rate / scalar, 1);
          }
          std::printf("| %d | %s | %s | %.0f | %s | %s | %.2f | %.2f |\n", size, NameOf(kind),
                      label.c_str(), rate / 1e6, scalar_text.c_str(), speedup.c_str(),
                      memcpy_rate / rate, rate / over_rate);
        };
        row("memcpy", "memcpy");
        row("pixman_SRC", "pixman SRC");
        row("pixman_OVER", "pixman OVER");
        for (const BlendKernelInfo& k : foot::BlendKernelInfos)
          row(k.Name, k.Name);
      }
    }
  }

 private:
  static std::string Fixed(double v, int digits) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", digits, v);
    return text;
  }
  double Rate(const std::string& name) const {
    const auto it = rates_.find(name);
    return it == rates_.end() ? 0.0 : it->second;
  }
  std::map<std::string, double> rates_;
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
        benchmark::RegisterBenchmark(NameOf(k.Name, size, kind).c_str(), Kernel, size, kind, i,
                                     false);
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
  Register();
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  reporter.PrintRatios();
  Pairs().clear();
  foot::DoneLibrary();
  benchmark::Shutdown();
  return 0;
}
