// The PNG writer's row filters against a plain reading of the PNG filters, at every level
// the library can be switched to: each run of rows goes through the code of the chosen
// level (the portable loop below AVX2 and while the portable code is forced), and every
// level gives the same bytes.
#include "foot/formats/png_row_filter_p.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "foot/image/blend/kernel_dispatch.h"
#include "foot/platform/cpu/cpu_features_p.h"

namespace foot::formats {
namespace {

int PaethPredictor(int a, int b, int c) {
  const int p = a + b - c;
  const int pa = std::abs(p - a);
  const int pb = std::abs(p - b);
  const int pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  if (pb <= pc) return b;
  return c;
}

// Rows First to First + Count - 1 of the blue-green-red-alpha Bits, each as its filter
// type and its RGBA bytes filtered: the filter whose bytes, read as signed, have the
// smallest sum of magnitudes, the first of None, Sub, Up and Paeth on a tie.
std::vector<uint8_t> ReferenceRows(const std::vector<uint8_t>& bits, int32_t width, int32_t first,
                                   int32_t count) {
  const std::size_t bytes = static_cast<std::size_t>(width) * 4;
  std::vector<uint8_t> out;
  for (int32_t y = first; y < first + count; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * bytes;
    const auto at = [&](int32_t row_y, std::size_t i, std::size_t back) -> int {
      if (row_y < 0 || i < back) return 0;
      return bits[static_cast<std::size_t>(row_y) * bytes + i - back];
    };
    const uint8_t types[] = {0, 1, 2, 4};
    std::vector<uint8_t> best;
    uint8_t best_type = 0;
    long best_cost = -1;
    for (const uint8_t type : types) {
      std::vector<uint8_t> filtered(bytes);
      long cost = 0;
      for (std::size_t i = 0; i < bytes; ++i) {
        const int a = at(y, i, 4);
        const int b = at(y - 1, i, 0);
        const int c = at(y - 1, i, 4);
        const int predicted = type == 0   ? 0
                              : type == 1 ? a
                              : type == 2 ? b
                                          : PaethPredictor(a, b, c);
        filtered[i] = static_cast<uint8_t>(bits[row + i] - predicted);
        cost += std::abs(static_cast<int>(static_cast<int8_t>(filtered[i])));
      }
      if (best_cost < 0 || cost < best_cost) {
        best_cost = cost;
        best = filtered;
        best_type = type;
      }
    }
    out.push_back(best_type);
    for (std::size_t i = 0; i < bytes; i += 4)
      out.insert(out.end(), {best[i + 2], best[i + 1], best[i], best[i + 3]});
  }
  return out;
}

// Pictures whose rows each filter wins on: noise (None), horizontal and vertical
// gradients (Sub, Up), and a diagonal one with noise (Paeth and mixtures).
std::vector<uint8_t> Picture(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<uint8_t> bits(static_cast<std::size_t>(width) * height * 4);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      for (int32_t c = 0; c < 4; ++c) {
        const std::size_t i = (static_cast<std::size_t>(y) * width + x) * 4 + c;
        switch ((y + static_cast<int32_t>(seed)) % 4) {
          case 0:
            bits[i] = static_cast<uint8_t>(random());
            break;
          case 1:
            bits[i] = static_cast<uint8_t>(x * (3 + c) + y);
            break;
          case 2:
            bits[i] = static_cast<uint8_t>(y * 40 + c * 9);
            break;
          default:
            bits[i] = static_cast<uint8_t>(x * 5 + y * 7 + c + random() % 3);
        }
      }
    }
  }
  return bits;
}

class RowFilterLevels : public ::testing::Test {
 protected:
  // The level switches below hold for the whole library: the environment's come back.
  void TearDown() override { InstallFastKernels(); }
};

TEST_F(RowFilterLevels, EachLevelRunsItsOwnCodeAndMatchesThePlainFilters) {
  const SimdLevel processor = platform::ProcessorSimdLevel();
  constexpr int32_t Height = 9;
  for (const int32_t width : {1, 2, 5, 16, 33, 100, 257}) {
    const std::vector<uint8_t> bits = Picture(width, Height, static_cast<uint32_t>(width));
    for (const bool forced : {false, true}) {
      for (const SimdLevel cap :
           {SimdLevel::Scalar, SimdLevel::Sse2, SimdLevel::Avx2, SimdLevel::Avx512}) {
        SetSimdLevelCap(cap);
        UseReferenceKernels(forced);
        const SimdLevel chosen = forced ? SimdLevel::Scalar : std::min(cap, processor);
        const SimdLevel path = chosen >= SimdLevel::Avx2 ? chosen : SimdLevel::Scalar;
        const std::string what = "width " + std::to_string(width) + ", cap " + SimdLevelName(cap) +
                                 (forced ? ", portable code forced" : "");
        // The whole picture, then a run of rows from the middle (its row above read from
        // the picture).
        for (const auto& [first, count] : {std::pair{0, Height}, std::pair{3, 4}}) {
          uint64_t runs[4];
          for (int l = 0; l < 4; ++l)
            runs[l] = RowFilterRuns(static_cast<SimdLevel>(l));
          PieceBytes out;
          FilterRows(bits.data(), width, first, count, RowFilterChoice::Adaptive, out);
          const std::vector<uint8_t> got(out.begin(), out.end());
          EXPECT_EQ(got, ReferenceRows(bits, width, first, count)) << what << ", from " << first;
          for (int l = 0; l < 4; ++l) {
            const auto level = static_cast<SimdLevel>(l);
            EXPECT_EQ(RowFilterRuns(level), runs[l] + (level == path ? 1 : 0))
                << what << ": runs at " << SimdLevelName(level);
          }
        }
      }
    }
  }
}

TEST(RowFilter, NoneKeepsEveryRowAsItIs) {
  const std::vector<uint8_t> bits = Picture(6, 3, 1);
  PieceBytes out;
  FilterRows(bits.data(), 6, 0, 3, RowFilterChoice::None, out);
  ASSERT_EQ(out.size(), 3u * (1 + 6 * 4));
  for (std::size_t y = 0; y < 3; ++y) {
    const uint8_t* line = out.data() + y * (1 + 6 * 4);
    EXPECT_EQ(line[0], 0);
    for (std::size_t x = 0; x < 6; ++x) {
      const uint8_t* p = &bits[(y * 6 + x) * 4];
      EXPECT_EQ(std::vector<uint8_t>(line + 1 + 4 * x, line + 5 + 4 * x),
                (std::vector<uint8_t>{p[2], p[1], p[0], p[3]}))
          << y << ", " << x;
    }
  }
}

}  // namespace
}  // namespace foot::formats
