#include "foot/formats/png_row_filter_p.h"

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <iterator>

#include "foot/formats/rgba_order_p.h"
#include "foot/platform/cpu/cpu_features_p.h"

namespace foot::formats {

namespace {

enum FilterType : uint8_t { FilterNone = 0, FilterSub = 1, FilterUp = 2, FilterPaeth = 4 };

// The Paeth predictor of left A, above B and above-left C: the nearest of the three to
// A + B - C, ties in the order A, B, C.
inline int Paeth(int a, int b, int c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int sum = a + b - 2 * c;
  const int pc = sum < 0 ? -sum : sum;
  return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

// A filtered byte's size as deflate sees it: bytes near 0 either way are cheap.
inline uint32_t Magnitude(uint8_t value) {
  const int signed_value = static_cast<int8_t>(value);
  return static_cast<uint32_t>(signed_value < 0 ? -signed_value : signed_value);
}

struct Costs {
  uint64_t none = 0, sub = 0, up = 0, paeth = 0;
};

// Bytes From to To (From >= 4) of the Sub, Up and Paeth rows, their costs and that of the
// row itself added to Costs, in one pass over the row. At most 2^24 bytes, so that the
// 32-bit sums cannot overflow.
[[gnu::always_inline]] inline void FilterSpanBody(const uint8_t* row, const uint8_t* above,
                                                  uint8_t* sub, uint8_t* up, uint8_t* paeth,
                                                  std::size_t from, std::size_t to, Costs& costs) {
  uint32_t none_sum = 0, sub_sum = 0, up_sum = 0, paeth_sum = 0;
  for (std::size_t i = from; i < to; ++i) {
    const int x = row[i], a = row[i - 4], b = above[i], c = above[i - 4];
    const auto s = static_cast<uint8_t>(x - a);
    const auto u = static_cast<uint8_t>(x - b);
    const auto p = static_cast<uint8_t>(x - Paeth(a, b, c));
    sub[i] = s;
    up[i] = u;
    paeth[i] = p;
    none_sum += Magnitude(static_cast<uint8_t>(x));
    sub_sum += Magnitude(s);
    up_sum += Magnitude(u);
    paeth_sum += Magnitude(p);
  }
  costs.none += none_sum;
  costs.sub += sub_sum;
  costs.up += up_sum;
  costs.paeth += paeth_sum;
}

void FilterSpan(const uint8_t* row, const uint8_t* above, uint8_t* sub, uint8_t* up, uint8_t* paeth,
                std::size_t from, std::size_t to, Costs& costs) {
  FilterSpanBody(row, above, sub, up, paeth, from, to, costs);
}

#if defined(__x86_64__)
// The same loop compiled for AVX2 (twice as fast) and for AVX-512, taken where the
// library's chosen level allows them. Chosen by a test, not an ifunc, which ThreadSanitizer's
// start cannot run.
[[gnu::target("avx2")]] void FilterSpanAvx2(const uint8_t* row, const uint8_t* above, uint8_t* sub,
                                            uint8_t* up, uint8_t* paeth, std::size_t from,
                                            std::size_t to, Costs& costs) {
  FilterSpanBody(row, above, sub, up, paeth, from, to, costs);
}
[[gnu::target("avx512f,avx512bw,avx512vl,avx512dq")]] void FilterSpanAvx512(
    const uint8_t* row, const uint8_t* above, uint8_t* sub, uint8_t* up, uint8_t* paeth,
    std::size_t from, std::size_t to, Costs& costs) {
  FilterSpanBody(row, above, sub, up, paeth, from, to, costs);
}
#endif

using FilterSpanFunction = void (*)(const uint8_t*, const uint8_t*, uint8_t*, uint8_t*, uint8_t*,
                                    std::size_t, std::size_t, Costs&);

// The span code for the library's chosen level, and the level it was made for.
struct FilterSpanPath {
  FilterSpanFunction Run;
  SimdLevel Level;
};

FilterSpanPath FilterSpanAt(SimdLevel chosen) {
#if defined(__x86_64__)
  if (chosen >= SimdLevel::Avx512) return {FilterSpanAvx512, SimdLevel::Avx512};
  if (chosen >= SimdLevel::Avx2) return {FilterSpanAvx2, SimdLevel::Avx2};
#endif
  return {FilterSpan, SimdLevel::Scalar};
}

std::atomic<uint64_t> path_runs[static_cast<std::size_t>(SimdLevel::Avx512) + 1];

// The three filtered forms of a row and the costs of the four.
Costs FilterCandidates(FilterSpanFunction filter_span, const uint8_t* row, const uint8_t* above,
                       uint8_t* sub, uint8_t* up, uint8_t* paeth, std::size_t bytes) {
  Costs costs;
  // The first pixel has nothing on its left: Sub keeps it, Paeth(0, B, 0) is B.
  for (std::size_t i = 0; i < 4; ++i) {
    sub[i] = row[i];
    up[i] = static_cast<uint8_t>(row[i] - above[i]);
    paeth[i] = up[i];
    costs.none += Magnitude(row[i]);
    costs.sub += Magnitude(sub[i]);
    costs.up += Magnitude(up[i]);
    costs.paeth += Magnitude(paeth[i]);
  }
  constexpr std::size_t Span = std::size_t{1} << 24;
  for (std::size_t from = 4; from < bytes; from += Span) {
    filter_span(row, above, sub, up, paeth, from, std::min(bytes, from + Span), costs);
  }
  return costs;
}

}  // namespace

uint64_t RowFilterRuns(SimdLevel path) {
  const auto i = static_cast<std::size_t>(path);
  return i < std::size(path_runs) ? path_runs[i].load(std::memory_order_relaxed) : 0;
}

void FilterRows(const uint8_t* bits, int32_t width, int32_t first, int32_t count,
                RowFilterChoice choice, PieceBytes& out) {
  const std::size_t bytes = static_cast<std::size_t>(width) * 4;
  out.resize((bytes + 1) * static_cast<std::size_t>(count));
  // The filters work on each byte and its neighbours in the same channel, so they are
  // made in the image's own order and the chosen row is turned into RGBA as it is copied.
  const std::vector<uint8_t> zeros(first == 0 ? bytes : 0);  // above the top row
  std::vector<uint8_t> candidates(choice == RowFilterChoice::Adaptive ? bytes * 3 : 0);
  // Chosen per call, so that a switch of the level holds from the next run of rows on.
  const FilterSpanPath path = FilterSpanAt(platform::ChosenSimdLevel());
  for (int32_t y = first; y < first + count; ++y) {
    const uint8_t* row = bits + static_cast<std::size_t>(y) * bytes;
    const uint8_t* above = y == 0 ? zeros.data() : row - bytes;
    const uint8_t* best = row;
    uint8_t type = FilterNone;
    if (choice == RowFilterChoice::Adaptive) {
      uint8_t* sub = candidates.data();
      uint8_t* up = sub + bytes;
      uint8_t* paeth = up + bytes;
      const Costs costs = FilterCandidates(path.Run, row, above, sub, up, paeth, bytes);
      uint64_t best_cost = costs.none;
      const struct {
        uint64_t cost;
        const uint8_t* bytes;
        FilterType type;
      } others[] = {
          {costs.sub, sub, FilterSub}, {costs.up, up, FilterUp}, {costs.paeth, paeth, FilterPaeth}};
      for (const auto& other : others) {
        if (other.cost < best_cost) {
          best_cost = other.cost;
          best = other.bytes;
          type = other.type;
        }
      }
    }
    uint8_t* line = out.data() + static_cast<std::size_t>(y - first) * (bytes + 1);
    line[0] = type;
    SwapRedBlue(line + 1, best, bytes / 4);
  }
  if (choice == RowFilterChoice::Adaptive && count > 0)
    path_runs[static_cast<std::size_t>(path.Level)].fetch_add(1, std::memory_order_relaxed);
}

}  // namespace foot::formats
