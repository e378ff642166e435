#include "pixel_edits.h"

#include <cstddef>
#include <vector>

namespace foot::cli {

void InvertAlpha(uint8_t* bits, int32_t count) {
  for (int32_t i = 0; i < count; ++i) {
    uint8_t& alpha = bits[4 * static_cast<std::size_t>(i) + 3];
    alpha = static_cast<uint8_t>(255 - alpha);
  }
}

void BleedColours(uint8_t* bits, int32_t width, int32_t height) {
  if (width <= 0 || height <= 0) return;
  const auto w = static_cast<std::size_t>(width);
  const auto h = static_cast<std::size_t>(height);
  // Coloured: visible from the start, or given a colour in an earlier ring. Queued: in
  // the ring being built.
  enum : uint8_t { Open = 0, Queued = 1, Coloured = 2 };
  std::vector<uint8_t> state(w * h, Open);
  std::vector<std::size_t> ring;
  auto for_each_neighbour = [&](std::size_t i, auto&& visit) {
    const std::size_t x = i % w;
    const std::size_t y = i / w;
    for (int dy = -1; dy <= 1; ++dy) {
      if ((dy < 0 && y == 0) || (dy > 0 && y + 1 == h)) continue;
      for (int dx = -1; dx <= 1; ++dx) {
        if ((dx == 0 && dy == 0) || (dx < 0 && x == 0) || (dx > 0 && x + 1 == w)) continue;
        const std::size_t nx = dx < 0 ? x - 1 : x + static_cast<std::size_t>(dx);
        const std::size_t ny = dy < 0 ? y - 1 : y + static_cast<std::size_t>(dy);
        visit(ny * w + nx);
      }
    }
  };
  auto queue_open_neighbours = [&](std::size_t i, std::vector<std::size_t>& next) {
    for_each_neighbour(i, [&](std::size_t n) {
      if (state[n] == Open) {
        state[n] = Queued;
        next.push_back(n);
      }
    });
  };

  for (std::size_t i = 0; i < w * h; ++i) {
    if (bits[4 * i + 3] != 0) state[i] = Coloured;
  }
  for (std::size_t i = 0; i < w * h; ++i) {
    if (state[i] == Coloured) queue_open_neighbours(i, ring);
  }
  std::vector<std::size_t> next;
  while (!ring.empty()) {
    // Every pixel of the ring reads only pixels coloured before it, so the order within
    // the ring does not matter.
    for (std::size_t i : ring) {
      uint32_t sum[3] = {0, 0, 0};
      uint32_t n = 0;
      for_each_neighbour(i, [&](std::size_t j) {
        if (state[j] != Coloured) return;
        for (std::size_t c = 0; c < 3; ++c)
          sum[c] += bits[4 * j + c];
        ++n;
      });
      for (std::size_t c = 0; c < 3; ++c)
        bits[4 * i + c] = static_cast<uint8_t>((sum[c] + n / 2) / n);
    }
    next.clear();
    for (std::size_t i : ring)
      state[i] = Coloured;
    for (std::size_t i : ring)
      queue_open_neighbours(i, next);
    ring.swap(next);
  }
}

}  // namespace foot::cli
