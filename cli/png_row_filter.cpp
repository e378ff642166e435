#include "png_row_filter.h"

#include <cstddef>
#include <cstring>
#include <utility>

#include "rgba_order.h"

namespace foot::cli {

namespace {

enum FilterType : uint8_t { FilterNone = 0, FilterSub = 1, FilterUp = 2, FilterPaeth = 4 };

// The size of a filtered row as deflate sees it: bytes near 0 either way are cheap.
uint64_t Cost(const uint8_t* row, std::size_t bytes) {
  uint64_t sum = 0;
  for (std::size_t i = 0; i < bytes; ++i) {
    const int value = static_cast<int8_t>(row[i]);
    sum += static_cast<uint64_t>(value < 0 ? -value : value);
  }
  return sum;
}

void Sub(uint8_t* out, const uint8_t* row, std::size_t bytes) {
  for (std::size_t i = 0; i < 4 && i < bytes; ++i)
    out[i] = row[i];
  for (std::size_t i = 4; i < bytes; ++i)
    out[i] = static_cast<uint8_t>(row[i] - row[i - 4]);
}

void Up(uint8_t* out, const uint8_t* row, const uint8_t* above, std::size_t bytes) {
  for (std::size_t i = 0; i < bytes; ++i)
    out[i] = static_cast<uint8_t>(row[i] - above[i]);
}

// The Paeth predictor of left A, above B and above-left C: the nearest of the three to
// A + B - C, ties in the order A, B, C.
inline int Paeth(int a, int b, int c) {
  const int pa = b > c ? b - c : c - b;
  const int pb = a > c ? a - c : c - a;
  const int sum = a + b - 2 * c;
  const int pc = sum < 0 ? -sum : sum;
  return (pa <= pb && pa <= pc) ? a : pb <= pc ? b : c;
}

void PaethRow(uint8_t* out, const uint8_t* row, const uint8_t* above, std::size_t bytes) {
  for (std::size_t i = 0; i < 4 && i < bytes; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - above[i]);  // Paeth(0, B, 0) is B
  }
  for (std::size_t i = 4; i < bytes; ++i) {
    out[i] = static_cast<uint8_t>(row[i] - Paeth(row[i - 4], above[i], above[i - 4]));
  }
}

}  // namespace

void FilterRows(const uint8_t* bits, int32_t width, int32_t first, int32_t count,
                RowFilterChoice choice, std::vector<uint8_t>& out) {
  const std::size_t bytes = static_cast<std::size_t>(width) * 4;
  out.resize((bytes + 1) * static_cast<std::size_t>(count));
  // The row and the one above it as RGBA (zeros above the top row), and the candidates.
  std::vector<uint8_t> rows(bytes * 2);
  uint8_t* above = rows.data();
  uint8_t* row = above + bytes;
  if (first > 0)
    SwapRedBlue(above, bits + (static_cast<std::size_t>(first) - 1) * bytes, bytes / 4);
  std::vector<uint8_t> candidates(choice == RowFilterChoice::Adaptive ? bytes * 3 : 0);
  for (int32_t y = 0; y < count; ++y) {
    uint8_t* line = out.data() + static_cast<std::size_t>(y) * (bytes + 1);
    SwapRedBlue(row, bits + static_cast<std::size_t>(first + y) * bytes, bytes / 4);
    const uint8_t* best = row;
    uint8_t type = FilterNone;
    if (choice == RowFilterChoice::Adaptive) {
      uint8_t* sub = candidates.data();
      uint8_t* up = sub + bytes;
      uint8_t* paeth = up + bytes;
      Sub(sub, row, bytes);
      Up(up, row, above, bytes);
      PaethRow(paeth, row, above, bytes);
      uint64_t best_cost = Cost(row, bytes);
      const struct {
        const uint8_t* bytes;
        FilterType type;
      } others[] = {{sub, FilterSub}, {up, FilterUp}, {paeth, FilterPaeth}};
      for (const auto& other : others) {
        const uint64_t cost = Cost(other.bytes, bytes);
        if (cost < best_cost) {
          best_cost = cost;
          best = other.bytes;
          type = other.type;
        }
      }
    }
    line[0] = type;
    std::memcpy(line + 1, best, bytes);
    std::swap(above, row);
  }
}

}  // namespace foot::cli
