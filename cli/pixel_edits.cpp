#include "pixel_edits.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <vector>

#include "foot/image/foot_object.h"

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

static_assert(std::endian::native == std::endian::little, "pixels are read as LE words");

namespace {

// One pixel premultiplied, as a little-endian word: blue and red side by side in 16-bit
// lanes, then green. (t + (t >> 8)) >> 8 with t = c * a + 128 is (c * a + 127) / 255 for
// every c and a up to 255.
uint32_t Premultiplied(uint32_t pixel) {
  const uint32_t alpha = pixel >> 24;
  uint32_t blue_red = (pixel & 0x00FF00FFu) * alpha + 0x00800080u;
  blue_red = ((blue_red + ((blue_red >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
  uint32_t green = ((pixel >> 8) & 0xFFu) * alpha + 0x80u;
  green = ((green + (green >> 8)) >> 8) & 0xFFu;
  return blue_red | green << 8 | alpha << 24;
}

}  // namespace

void PremultiplyAlpha(uint8_t* bits, int32_t count) {
  const auto n = static_cast<std::size_t>(std::max(count, 0));
  // Blocks of a fixed size, which GCC vectorises at -O2 as well (its cheapest cost model
  // takes no loop that needs a scalar end); then the pixels left over.
  constexpr std::size_t Block = 16;
  std::size_t i = 0;
  for (; i + Block <= n; i += Block) {
    uint32_t words[Block];
    std::memcpy(words, bits + 4 * i, sizeof words);
    for (uint32_t& word : words)
      word = Premultiplied(word);
    std::memcpy(bits + 4 * i, words, sizeof words);
  }
  for (; i < n; ++i) {
    uint32_t word;
    std::memcpy(&word, bits + 4 * i, 4);
    word = Premultiplied(word);
    std::memcpy(bits + 4 * i, &word, 4);
  }
}

TrimBox OpaqueBox(const uint8_t* bits, int32_t width, int32_t height) {
  const TrimBox whole{0, 0, std::max(width, 0), std::max(height, 0)};
  if (width <= 0 || height <= 0) return whole;
  const auto w = static_cast<std::size_t>(width);
  int32_t left = width, right = -1, top = -1, bottom = -1;
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* row = bits + static_cast<std::size_t>(y) * w * 4;
    // From each end to the first visible pixel: a sprite's margins are all that is read.
    std::size_t first = 0;
    while (first < w && row[4 * first + 3] == 0)
      ++first;
    if (first == w) continue;
    std::size_t last = w - 1;
    while (row[4 * last + 3] == 0)
      --last;
    if (top < 0) top = y;
    bottom = y;
    left = std::min(left, static_cast<int32_t>(first));
    right = std::max(right, static_cast<int32_t>(last));
  }
  if (top < 0) return whole;
  return TrimBox{left, top, right - left + 1, bottom - top + 1};
}

void MoveBoxToStart(uint8_t* bits, int32_t width, const TrimBox& box) {
  const std::size_t line = static_cast<std::size_t>(width) * 4;
  const std::size_t box_line = static_cast<std::size_t>(box.width) * 4;
  // Each row lands at or before where it lies and after the rows already moved, so a
  // move top to bottom never overwrites a row still to come.
  for (int32_t r = 0; r < box.height; ++r) {
    const uint8_t* from =
        bits + static_cast<std::size_t>(box.y + r) * line + static_cast<std::size_t>(box.x) * 4;
    uint8_t* to = bits + static_cast<std::size_t>(r) * box_line;
    if (to != from) std::memmove(to, from, box_line);
  }
}

void ShrinkToBox(TFoot& image, const TrimBox& box) {
  // A record shared with others would be replaced by a zeroed one: copy it first.
  image.MakeUnique(false);
  image.SetSize(box.width, box.height, false);
}

}  // namespace foot::cli
