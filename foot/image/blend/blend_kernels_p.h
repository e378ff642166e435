// The per-pixel rules of the reference blend kernels, each written once, and the loop
// that walks an area. Every product is a MulTable lookup.
//
// Pixel bytes: 0 blue, 1 green, 2 red, 3 alpha. s is the source pixel, d the
// destination pixel, op the opacity byte, w the weight and A the new alpha.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foot/image/blend/blend_kernel_list_p.h"
#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/draw_mode.h"
#include "foot/image/blend/mul_table.h"

namespace foot::blend {

inline constexpr int Alpha = 3;
inline constexpr int ColorChannels = 3;

// a * b, for bytes a and b
inline uint32_t Product(uint32_t a, uint32_t b) {
  return MulTable[a * 256 + b];
}

// (a * b) shr 8
inline uint32_t ScaledProduct(uint32_t a, uint32_t b) {
  return Product(a, b) >> 8;
}

// d := d + sign(s - d) * ((w * |s - d|) div n); n is 256 (a shift) or A in 1..w..255
inline uint8_t WeightedStep(uint32_t s, uint32_t d, uint32_t w, uint32_t n) {
  const uint32_t delta = s >= d ? s - d : d - s;
  const uint32_t q = n == 256 ? ScaledProduct(w, delta) : Product(w, delta) / n;
  return static_cast<uint8_t>(s >= d ? d + q : d - q);
}

// A1 := op + (((256 - op) * dA) shr 8), for op 1..255 and dA 1..255
inline uint32_t OpacityAlpha(uint32_t op, uint32_t dA) {
  return op + ScaledProduct(256 - op, dA);
}

// A2 := dA + ((w * (256 - dA)) shr 8), for dA 1..255
inline uint32_t SourceAlpha(uint32_t w, uint32_t dA) {
  return dA + ScaledProduct(w, 256 - dA);
}

// e := (op * sA) shr 8
inline uint32_t EffectiveAlpha(uint32_t op, uint32_t sA) {
  return ScaledProduct(op, sA);
}

// Keyed modes leave a pixel with sA = 0 alone, before any other test.
template <Mode M>
inline constexpr bool Keyed = M == Mode::Keyed || M == Mode::KeyedFade;
// Modes weighted by the source alpha leave a pixel with w = 0 alone (after the dA = 0
// test in the over variants).
template <Mode M>
inline constexpr bool SourceWeighted = M == Mode::Blend || M == Mode::BlendFade;

// w: op (fade, keyed fade), sA (blend), e (blend-fade); a fade never reads the source
template <Mode M>
inline uint32_t Weight(const uint8_t* s, uint32_t op) {
  if constexpr (M == Mode::Blend) return s[Alpha];
  if constexpr (M == Mode::BlendFade) return EffectiveAlpha(op, s[Alpha]);
  return op;
}

// A: A1 for the fades (w = op), A2 for the blends
template <Mode M>
inline uint32_t NewAlpha(uint32_t w, uint32_t dA) {
  if constexpr (SourceWeighted<M>) return SourceAlpha(w, dA);
  return OpacityAlpha(w, dA);
}

template <KernelFamily F>
inline constexpr bool WritesColor = F != KernelFamily::Alpha;
template <KernelFamily F>
inline constexpr bool WritesAlpha = F != KernelFamily::Color;

inline void CopyColor(const uint8_t* s, uint8_t* d) {
  std::memcpy(d, s, ColorChannels);
}

// Copy and keyed copy: the family's bytes of s, unless keyed and sA = 0.
template <Mode M, KernelFamily F>
struct CopyPixel {
  static void Apply(const uint8_t* s, uint8_t* d, uint32_t /*op*/) {
    if constexpr (Keyed<M>) {
      if (s[Alpha] == 0) return;
    }
    if constexpr (WritesColor<F>) CopyColor(s, d);
    if constexpr (WritesAlpha<F>) d[Alpha] = s[Alpha];
  }
};

// Opaque destination: skip tests, then colour := step(w, 256) (a blend with sA = 255
// copies the colour); the all family sets dA := 255.
template <Mode M, KernelFamily F>
struct OpaquePixel {
  static void Apply(const uint8_t* s, uint8_t* d, uint32_t op) {
    if constexpr (Keyed<M>) {
      if (s[Alpha] == 0) return;
    }
    const uint32_t w = Weight<M>(s, op);
    if constexpr (SourceWeighted<M>) {
      if (w == 0) return;
    }
    if (M == Mode::Blend && w == 255) {
      CopyColor(s, d);  // only a blend reaches 255; e never does
    } else {
      for (int c = 0; c < ColorChannels; ++c)
        d[c] = WeightedStep(s[c], d[c], w, 256);
    }
    if constexpr (WritesAlpha<F>) d[Alpha] = 255;
  }
};

// Over (source over destination): keyed test; dA = 0 takes the source colour and
// dA := w; a source-weighted w = 0 is left alone; else colour := step(w, A), dA := A.
template <Mode M, KernelFamily F>
struct OverPixel {
  static void Apply(const uint8_t* s, uint8_t* d, uint32_t op) {
    if constexpr (Keyed<M>) {
      if (s[Alpha] == 0) return;
    }
    const uint32_t w = Weight<M>(s, op);
    const uint32_t dA = d[Alpha];
    if (dA == 0) {
      CopyColor(s, d);
      if constexpr (WritesAlpha<F>) d[Alpha] = static_cast<uint8_t>(w);
      return;
    }
    if constexpr (SourceWeighted<M>) {
      if (w == 0) return;
    }
    const uint32_t a = NewAlpha<M>(w, dA);
    for (int c = 0; c < ColorChannels; ++c)
      d[c] = WeightedStep(s[c], d[c], w, a);
    if constexpr (WritesAlpha<F>) d[Alpha] = static_cast<uint8_t>(a);
  }
};

// Alpha only: keyed test; blend-fade leaves e = 0 alone first; dA = 0 takes w; a blend
// leaves sA = 0 alone; else dA := A.
template <Mode M>
struct AlphaPixel {
  static void Apply(const uint8_t* s, uint8_t* d, uint32_t op) {
    if constexpr (Keyed<M>) {
      if (s[Alpha] == 0) return;
    }
    const uint32_t w = Weight<M>(s, op);
    if constexpr (M == Mode::BlendFade) {
      if (w == 0) return;
    }
    const uint32_t dA = d[Alpha];
    if (dA == 0) {
      d[Alpha] = static_cast<uint8_t>(w);
      return;
    }
    if constexpr (M == Mode::Blend) {
      if (w == 0) return;
    }
    d[Alpha] = static_cast<uint8_t>(NewAlpha<M>(w, dA));
  }
};

// The common loop: Height rows of Width pixels; rows are LineSize = 4 * Width + gap
// bytes apart. Rows are addressed from the start so that no address is formed past the
// last row.
template <class Rule>
void RunKernel(const TBlendContext& c, uint8_t op) {
  if (c.Width < 1 || c.Height < 1) return;
  const std::ptrdiff_t row_bytes = std::ptrdiff_t{c.Width} * 4;
  const std::ptrdiff_t src_line = row_bytes + c.SrcGap;
  const std::ptrdiff_t dst_line = row_bytes + c.DstGap;
  for (std::ptrdiff_t y = 0; y < c.Height; ++y) {
    const uint8_t* s = c.Src + y * src_line;
    uint8_t* d = c.Dst + y * dst_line;
    for (int32_t x = 0; x < c.Width; ++x, s += 4, d += 4)
      Rule::Apply(s, d, op);
  }
}

// The reference CopyAll moves each row as one block (memmove: an image drawn onto itself
// may overlap, and row after row is then the defined order).
inline void CopyRows(const TBlendContext& c, uint8_t /*op*/) {
  if (c.Width < 1 || c.Height < 1) return;
  const std::ptrdiff_t row_bytes = std::ptrdiff_t{c.Width} * 4;
  const std::ptrdiff_t src_line = row_bytes + c.SrcGap;
  const std::ptrdiff_t dst_line = row_bytes + c.DstGap;
  for (std::ptrdiff_t y = 0; y < c.Height; ++y) {
    std::memmove(c.Dst + y * dst_line, c.Src + y * src_line, static_cast<std::size_t>(row_bytes));
  }
}

// CopyAll at the vector levels, for areas that share no bytes: an area of whole rows in
// both images (both gaps 0) is one block, moved at once; any other area row by row.
// Built without any instruction set's flags, so every level's table points at it.
void CopyArea(const TBlendContext& c, uint8_t op);

}  // namespace foot::blend
