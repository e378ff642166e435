// The vector blend kernels, written once over an instruction set V and compiled in one
// file per instruction set (blend_kernels_sse2.cpp, blend_kernels_avx2.cpp,
// blend_kernels_avx512.cpp) with that set's flags. They compute the reference kernels' integer
// steps bit for bit:
//
//   step:  d := d + sign(s - d) * ((w * |s - d|) div n), n = 256 (a shift) or A
//   A1 := op + (((256 - op) * dA) shr 8)      A2 := dA + ((w * (256 - dA)) shr 8)
//   e  := (op * sA) shr 8
//
// A block is V::Bytes of pixels. Bytes are worked on in 8-bit lanes where no product
// is needed, and in 16-bit lanes (the low or high half of a block, one pixel per four
// lanes) for the products. Blocks whose source alpha is all 0 or all 255 take the
// result the rule gives for them without arithmetic, or are stored back unchanged.
//
// V supplies register type R, Bytes, AllLanes (the byte mask of a full block) and
// the operations used below (SpreadLo / SpreadHi: the low 16 bits of each pixel's 32-bit
// lane in all four 16-bit lanes of that pixel, for the pixels UnpackLo8 / UnpackHi8
// take; Quotient32: the truncated float quotient per 32-bit lane; optionally LoadPart /
// StorePart: masked access to the first pixels of a block). Every template here is
// instantiated with a V that is local to its file, so no code compiled for one
// instruction set leaks into another.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foot/image/blend/blend_kernels.h"
#include "foot/image/blend/blend_kernels_fast_p.h"
#include "foot/image/blend/blend_kernels_p.h"
#include "foot/image/blend/draw_mode.h"
#include "foot/image/blend/kernel_paths_p.h"

namespace foot::simd {

// The helpers and block rules are small and called once per block: they must be inlined
// into the row loop (a call would pass every register through memory).
#define FOOT_SIMD_INLINE [[gnu::always_inline]] inline

using blend::Keyed;
using blend::Mode;
using blend::SourceWeighted;

// Division by A: (w * delta) div A for delta 0..255 and w 0..A (A1 >= op and A2 >= w),
// A 1..255, as one multiply-high per lane: with M = ceil(w * 65536 / A) and
// M * A - w * 65536 = e in 0..A - 1, delta * M / 65536 exceeds (w * delta) / A by
// delta * e / (65536 * A) < 1 / A, less than the distance from (w * delta) / A to the
// next integer; so (delta * M) shr 16 is the quotient. M is floor((w * 65536 + A - 1) /
// A) through V::Quotient32: that quotient is below 65537, where a float's rounding step
// is under 1 / 255, so truncating the float quotient gives it exactly. M = 65536 (w = A,
// q = delta) does not fit a lane and takes delta itself.

// M per pixel in 32-bit lanes, from w and A in 32-bit lanes.
template <class V>
FOOT_SIMD_INLINE typename V::R Ratio(typename V::R w, typename V::R a) {
  return V::Quotient32(V::Or(V::template Sll32<16>(w), V::Sub32(a, V::Set32(1))), a);
}

// (w * delta) div A per byte, for each pixel's w and A in 32-bit lanes and M = Ratio(w, A).
template <class V>
FOOT_SIMD_INLINE typename V::R ScaleByRatio(typename V::R delta, typename V::R w, typename V::R a,
                                            typename V::R m) {
  const auto z = V::Zero();
  const auto q = V::PackUs16(V::MulHiU16(V::UnpackLo8(delta, z), V::SpreadLo(m)),
                             V::MulHiU16(V::UnpackHi8(delta, z), V::SpreadHi(m)));
  return V::Select(V::CmpEq32(w, a), delta, q);
}

// d + sign(s - d) * q per byte, with q built from |s - d| by Scale (in 16-bit halves).
template <class V, class Scale>
FOOT_SIMD_INLINE typename V::R Step(typename V::R s, typename V::R d, Scale scale) {
  const auto z = V::Zero();
  const auto up = V::SubsU8(s, d);
  const auto delta = V::Or(up, V::SubsU8(d, s));
  const auto down = V::CmpEq8(up, z);  // s <= d: move down (q is 0 when s = d)
  const auto q = scale(delta);
  return V::Sub8(V::Add8(d, V::Xor(q, down)), down);
}

// Colour step with n = 256: (w * delta) shr 8 as the high half of (delta shl 8) * w.
template <class V>
FOOT_SIMD_INLINE typename V::R StepShift(typename V::R s, typename V::R d, typename V::R w_lo,
                                         typename V::R w_hi) {
  return Step<V>(s, d, [&](typename V::R delta) {
    const auto z = V::Zero();
    return V::PackUs16(V::MulHiU16(V::UnpackLo8(z, delta), w_lo),
                       V::MulHiU16(V::UnpackHi8(z, delta), w_hi));
  });
}

// Colour step with n = A: (w * delta) div A; w and a hold w and A per pixel in 32-bit
// lanes.
template <class V>
FOOT_SIMD_INLINE typename V::R StepDivide(typename V::R s, typename V::R d, typename V::R w,
                                          typename V::R a) {
  const auto m = Ratio<V>(w, a);
  return Step<V>(s, d, [&](typename V::R delta) { return ScaleByRatio<V>(delta, w, a, m); });
}

// Colour step with n = 255, where every pixel's A is 255: x div 255 is (x * $8081) shr
// 23 for every x below 65536 (the error, under 0.0039 x / 65535, stays below 1 / 255).
template <class V>
FOOT_SIMD_INLINE typename V::R StepDivide255(typename V::R s, typename V::R d, typename V::R w_lo,
                                             typename V::R w_hi) {
  return Step<V>(s, d, [&](typename V::R delta) {
    const auto z = V::Zero();
    const auto m = V::Set16(0x8081);
    const auto lo = V::MulHiU16(V::MulLo16(V::UnpackLo8(delta, z), w_lo), m);
    const auto hi = V::MulHiU16(V::MulLo16(V::UnpackHi8(delta, z), w_hi), m);
    return V::PackUs16(V::template Srl16<7>(lo), V::template Srl16<7>(hi));
  });
}

template <class V>
FOOT_SIMD_INLINE typename V::R AlphaMask() {
  return V::Set32(0xFF000000u);
}

// All four bytes of a pixel set where its alpha byte is 0.
template <class V>
FOOT_SIMD_INLINE typename V::R AlphaZero(typename V::R p) {
  return V::CmpEq32(V::And(p, AlphaMask<V>()), V::Zero());
}

template <class V>
FOOT_SIMD_INLINE bool AllSet(typename V::R mask) {
  return V::MoveMask8(mask) == V::AllLanes;
}

template <class V>
FOOT_SIMD_INLINE bool NoneSet(typename V::R mask) {
  return V::MoveMask8(mask) == 0;
}

// The weight of each pixel in all four of its bytes: sA, e or op.
template <class V, Mode M>
FOOT_SIMD_INLINE typename V::R WeightBytes(typename V::R source_alpha, uint8_t op) {
  if constexpr (M == Mode::Blend) {
    return source_alpha;
  } else if constexpr (M == Mode::BlendFade) {
    const auto z = V::Zero();
    const auto o = V::Set16(op);
    return V::PackUs16(V::template Srl16<8>(V::MulLo16(V::UnpackLo8(source_alpha, z), o)),
                       V::template Srl16<8>(V::MulLo16(V::UnpackHi8(source_alpha, z), o)));
  } else {
    return V::Set8(op);
  }
}

// A per pixel in 32-bit lanes from its weight and dA: A1 for the fades (w = op), A2 for
// the blends. Products of two values below 257 fit the low 16 bits of a lane.
template <class V, Mode M>
FOOT_SIMD_INLINE typename V::R NewAlpha32(typename V::R w, typename V::R dest_alpha) {
  if constexpr (SourceWeighted<M>) {
    const auto rest = V::Sub32(V::Set32(256), dest_alpha);
    return V::Add32(dest_alpha, V::template Srl32<8>(V::MulLo16(w, rest)));
  } else {
    const auto rest = V::Sub32(V::Set32(256), w);
    return V::Add32(w, V::template Srl32<8>(V::MulLo16(rest, dest_alpha)));
  }
}

// What a rule did with a block: left it alone, wrote it the short way (a copy or a
// select, no arithmetic), or computed it.
enum class Outcome { Unchanged, Short, Long };

// Copy and keyed copy of the family's bytes.
template <class V, Mode M, KernelFamily F>
struct CopyBlock {
  static constexpr bool ReadsSource = true;
  using R = typename V::R;
  FOOT_SIMD_INLINE static Outcome Apply(R s, R d, uint8_t /*op*/, R& out) {
    const R am = AlphaMask<V>();
    R take = F == KernelFamily::All     ? V::Set8(255)
             : F == KernelFamily::Color ? V::AndNot(am, V::Set8(255))
                                        : am;
    if constexpr (Keyed<M>) {
      const R zero = AlphaZero<V>(s);
      if (AllSet<V>(zero)) return Outcome::Unchanged;
      take = V::AndNot(zero, take);
    }
    out = V::Select(take, s, d);
    return Outcome::Short;
  }
};

// Opaque destination: colour := step(w, 256), a blend's sA = 255 copies the colour; the
// all family sets dA := 255. Keyed sA = 0 and source-weighted w = 0 are left alone.
template <class V, Mode M, KernelFamily F>
struct OpaqueBlock {
  static constexpr bool ReadsSource = true;
  // Whether whole blocks of source alpha 0 or 255 take the short way.
  static constexpr bool ShortOnSourceRuns = Keyed<M> || SourceWeighted<M>;
  using R = typename V::R;
  FOOT_SIMD_INLINE static R WithAlpha(R colour, R d) {
    const R am = AlphaMask<V>();
    return F == KernelFamily::All ? V::Or(colour, am) : V::Select(am, d, colour);
  }
  FOOT_SIMD_INLINE static Outcome Apply(R s, R d, uint8_t op, R& out) {
    const R z = V::Zero();
    const R source_zero = AlphaZero<V>(s);
    if constexpr (ShortOnSourceRuns) {
      if (AllSet<V>(source_zero)) return Outcome::Unchanged;  // sA = 0 gives w = 0 (and e = 0)
    }
    if constexpr (M == Mode::Blend) {
      const R am = AlphaMask<V>();
      if (AllSet<V>(V::CmpEq32(V::And(s, am), am))) {
        out = WithAlpha(s, d);
        return Outcome::Short;
      }
    }
    const R sa = V::AlphaBroadcast(s);
    const R w = WeightBytes<V, M>(sa, op);
    R colour = StepShift<V>(s, d, V::UnpackLo8(w, z), V::UnpackHi8(w, z));
    if constexpr (M == Mode::Blend) colour = V::Select(V::CmpEq8(sa, V::Set8(255)), s, colour);
    R res;
    if constexpr (SourceWeighted<M>) {
      // w = 0 makes every step 0, so such a pixel already holds d's bytes: only the
      // all family's dA := 255 must pass it by.
      const R zero_w = M == Mode::Blend ? source_zero : V::CmpEq8(w, z);
      res = F == KernelFamily::All ? V::Or(colour, V::AndNot(zero_w, AlphaMask<V>()))
                                   : WithAlpha(colour, d);
    } else {
      res = WithAlpha(colour, d);
    }
    if constexpr (Keyed<M>) res = V::Select(source_zero, d, res);
    out = res;
    return Outcome::Long;
  }
};

// Source over destination: dA = 0 takes the source colour and dA := w; else colour :=
// step(w, A) and dA := A. Keyed sA = 0 is left alone.
template <class V, Mode M, KernelFamily F>
struct OverBlock {
  static constexpr bool ReadsSource = true;
  // Whether whole blocks of source alpha 0 or 255 take the short way.
  static constexpr bool ShortOnSourceRuns = Keyed<M> || SourceWeighted<M>;
  using R = typename V::R;
  FOOT_SIMD_INLINE static Outcome Apply(R s, R d, uint8_t op, R& out) {
    const R z = V::Zero();
    const R am = AlphaMask<V>();
    const R source_zero = AlphaZero<V>(s);
    const R dest_zero = AlphaZero<V>(d);
    if constexpr (Keyed<M>) {
      if (AllSet<V>(source_zero)) return Outcome::Unchanged;
    }
    if constexpr (SourceWeighted<M>) {
      if (AllSet<V>(source_zero)) {
        // w = 0: only pixels with dA = 0 change, to the source colour and alpha 0 = sA.
        if (NoneSet<V>(dest_zero)) return Outcome::Unchanged;
        out = V::Select(dest_zero, F == KernelFamily::All ? s : V::Select(am, d, s), d);
        return Outcome::Short;
      }
    }
    if constexpr (M == Mode::Blend) {
      if (AllSet<V>(V::CmpEq32(V::And(s, am), am))) {  // A = 255 and q = delta
        out = F == KernelFamily::All ? s : V::Select(am, d, s);
        return Outcome::Short;
      }
    }
    const R w = WeightBytes<V, M>(V::AlphaBroadcast(s), op);
    const R copy = F == KernelFamily::All ? V::Select(am, w, s) : V::Select(am, d, s);
    if (AllSet<V>(dest_zero)) {  // every pixel takes the source colour and dA := w
      out = Keyed<M> ? V::Select(source_zero, d, copy) : copy;
      return Outcome::Short;
    }
    R colour;
    R res;
    if (AllSet<V>(V::CmpEq32(V::And(d, am), am))) {
      // dA = 255 gives A = 255 under both alpha rules
      colour = StepDivide255<V>(s, d, V::UnpackLo8(w, z), V::UnpackHi8(w, z));
      res = F == KernelFamily::All ? V::Or(colour, am) : V::Select(am, d, colour);
    } else {
      const R w32 = V::template Srl32<24>(w);
      const R a = NewAlpha32<V, M>(w32, V::template Srl32<24>(d));
      colour = StepDivide<V>(s, d, w32, a);
      res = F == KernelFamily::All ? V::Or(V::AndNot(am, colour), V::template Sll32<24>(a))
                                   : V::Select(am, d, colour);
    }
    // A source-weighted w = 0 over dA != 0 needs no test: A is dA and every step is 0.
    res = V::Select(dest_zero, copy, res);
    if constexpr (Keyed<M>) res = V::Select(source_zero, d, res);
    out = res;
    return Outcome::Long;
  }
};

// Alpha only, in 32-bit lanes: dA = 0 takes w, else dA := A. Keyed sA = 0, blend-fade
// e = 0 and blend sA = 0 over dA != 0 are left alone. A fade never reads the source.
template <class V, Mode M>
struct AlphaBlock {
  static constexpr bool ReadsSource = M != Mode::Fade;
  // Whether whole blocks of source alpha 0 or 255 take the short way.
  static constexpr bool ShortOnSourceRuns = Keyed<M> || M == Mode::Blend;
  using R = typename V::R;
  FOOT_SIMD_INLINE static Outcome Apply(R s, R d, uint8_t op, R& out) {
    const R am = AlphaMask<V>();
    R leave = V::Zero();
    if constexpr (ReadsSource) {
      const R source_zero = AlphaZero<V>(s);
      // keyed sA = 0, e = 0, or a blend's sA = 0 (dA = 0 takes sA = 0): nothing changes
      if (AllSet<V>(source_zero)) return Outcome::Unchanged;
      if constexpr (M == Mode::Blend) {
        if (AllSet<V>(V::CmpEq32(V::And(s, am), am))) {  // A2 with w = 255 is 255
          out = V::Or(d, am);
          return Outcome::Short;
        }
      }
      if constexpr (M != Mode::BlendFade) leave = source_zero;
    }
    const R dest_alpha = V::template Srl32<24>(d);
    const R dest_zero = V::CmpEq32(dest_alpha, V::Zero());
    R w;
    if constexpr (M == Mode::Blend) {
      w = V::template Srl32<24>(s);
    } else if constexpr (M == Mode::BlendFade) {
      w = V::template Srl32<8>(V::MulLo16(V::template Srl32<24>(s), V::Set32(op)));
      leave = V::CmpEq32(w, V::Zero());
    } else {
      w = V::Set32(op);
    }
    R a = NewAlpha32<V, M>(w, dest_alpha);
    a = V::Select(dest_zero, w, a);
    if constexpr (M == Mode::Blend) leave = V::AndNot(dest_zero, leave);
    const R res = V::Or(V::AndNot(am, d), V::template Sll32<24>(a));
    out = V::Select(leave, d, res);
    return Outcome::Long;
  }
};

// One block at S and D; true where it was computed (took the long way). A block the rule
// leaves alone is stored back unchanged: on large areas a store that depends on the data
// costs more than the store itself.
template <class V, class Rule>
FOOT_SIMD_INLINE bool RunBlock(const uint8_t* s, uint8_t* d, uint8_t op) {
  typename V::R out;
  const typename V::R sv = Rule::ReadsSource ? V::Load(s) : V::Zero();
  typename V::R dv = V::Load(d);
  // Both loads are issued before the rule's tests branch: left to itself the compiler
  // may move the destination's load behind them, and from memory the two misses then
  // come one after the other (half the speed on sprites at 4096 x 4096).
  asm("" : "+v"(dv));
  const Outcome outcome = Rule::Apply(sv, dv, op, out);
  if (outcome == Outcome::Unchanged) out = dv;
  V::Store(d, out);
  return outcome == Outcome::Long;
}

// The shortest row, in blocks, whose whole blocks RunKernel aligns on the destination.
inline constexpr int32_t AlignedRowBlocks = 64;

// Whether V reads and writes part blocks with masked loads and stores.
template <class V>
concept PartAccess = requires(const uint8_t* p) {
  V::LoadPart(p, 1);
};

// A part block of Pixels pixels: through masked loads and stores where V has them
// (LoadPart gives 0 in the lanes past the area, as the block buffer does), else through
// a block buffer; either way no byte outside the area is read or written.
template <class V, class Rule>
FOOT_SIMD_INLINE void RunPartBlock(const uint8_t* s, uint8_t* d, int32_t pixels, uint8_t op) {
  if constexpr (PartAccess<V>) {
    typename V::R out;
    const typename V::R sv = Rule::ReadsSource ? V::LoadPart(s, pixels) : V::Zero();
    const typename V::R dv = V::LoadPart(d, pixels);
    if (Rule::Apply(sv, dv, op, out) == Outcome::Unchanged) return;
    V::StorePart(d, pixels, out);
  } else {
    const auto bytes = static_cast<std::size_t>(pixels) * 4;
    alignas(64) uint8_t sb[V::Bytes] = {};
    alignas(64) uint8_t db[V::Bytes] = {};
    if (Rule::ReadsSource) std::memcpy(sb, s, bytes);
    std::memcpy(db, d, bytes);
    RunBlock<V, Rule>(sb, db, op);
    std::memcpy(d, db, bytes);
  }
}

// One row: the loop over whole blocks, then the part block at its end. With masked part
// blocks, a long row (64 blocks or more) whose destination starts inside a block's worth
// of bytes first takes a part block up to that boundary, so that the whole blocks are
// stored aligned: from memory a store across two cache lines costs about two (pixel
// blocks from the allocator start 16 bytes past a page). On short rows the masked part
// block costs more than it saves. Returns how many whole blocks were computed.
template <class V, class Rule>
FOOT_SIMD_INLINE int32_t RunRow(const uint8_t* s, uint8_t* d, int32_t width, uint8_t op) {
  constexpr int32_t Pixels = V::Bytes / 4;
  int32_t x = 0;
  if constexpr (PartAccess<V>) {
    const auto misalign = static_cast<int32_t>(reinterpret_cast<std::uintptr_t>(d) % V::Bytes);
    if (width >= AlignedRowBlocks * Pixels && misalign != 0 && misalign % 4 == 0) {
      x = (V::Bytes - misalign) / 4;
      RunPartBlock<V, Rule>(s, d, x, op);
      s += 4 * x;
      d += 4 * x;
    }
  }
  int32_t computed = 0;
  for (; width - x >= Pixels; x += Pixels, s += V::Bytes, d += V::Bytes)
    computed += RunBlock<V, Rule>(s, d, op) ? 1 : 0;
  if (x < width) RunPartBlock<V, Rule>(s, d, width - x, op);
  return computed;
}

// Rows rows from Src and Dst; returns how many whole blocks of the last row were computed
// (the other rows count nothing, which the compiler then leaves out).
template <class V, class Rule>
FOOT_SIMD_INLINE int32_t RunRows(const uint8_t* src, uint8_t* dst, std::ptrdiff_t src_line,
                                 std::ptrdiff_t dst_line, int32_t width, int32_t rows, uint8_t op) {
  for (int32_t y = 0; y + 1 < rows; ++y)
    RunRow<V, Rule>(src + y * src_line, dst + y * dst_line, width, op);
  return RunRow<V, Rule>(src + (rows - 1) * src_line, dst + (rows - 1) * dst_line, width, op);
}

// The kernel over an area as a function another set's kernels can call, with the count of
// its last row.
template <class V, class Rule>
int32_t RunCountingKernel(const TBlendContext& c, uint8_t op) {
  const std::ptrdiff_t row_bytes = std::ptrdiff_t{c.Width} * 4;
  return RunRows<V, Rule>(c.Src, c.Dst, row_bytes + c.SrcGap, row_bytes + c.DstGap, c.Width,
                          c.Height, op);
}

// Whether V's kernels can hand rows to a set of narrower blocks, V::HalfSet().
template <class V>
concept HalfRows = requires {
  { V::HalfSet() } -> std::same_as<const FastKernelSet*>;
};

// The smallest area, in pixels, whose rows may run in narrower blocks (see RunKernel): a
// source and a destination of this size no longer fit in a core's cache, and on smaller
// areas the wide blocks were as fast or faster on sprites too.
inline constexpr int64_t NarrowRowsArea = int64_t{512} * 512;

// Rows the narrow or wide choice holds for before the last of them is counted again.
inline constexpr int32_t BandRows = 8;

// The rows of the area; Index is the kernel's place in the kernel list. Where V has a
// narrower set (AVX-512 over AVX2), the rule takes the short way on whole blocks of
// source alpha 0 or 255 and the area is large, the area runs in bands of BandRows rows,
// each band at the width that suits the last row of the band before it: where fewer than
// half of that row's blocks were computed (sprites: runs of 0 and 255 with edges
// between), through the narrower set's kernel, which computes only the half block an
// edge falls in and, waiting on memory, gains more from that than the wide blocks do from
// their width; otherwise in the wide blocks. Both give the same bytes.
template <class V, class Rule, std::size_t Index>
void RunKernel(const TBlendContext& c, uint8_t op) {
  // The context is copied into locals: stores through the pixel pointers could alias it.
  const int32_t width = c.Width;
  const int32_t height = c.Height;
  if (width < 1 || height < 1) return;
  const std::ptrdiff_t row_bytes = std::ptrdiff_t{width} * 4;
  const std::ptrdiff_t src_line = row_bytes + c.SrcGap;
  const std::ptrdiff_t dst_line = row_bytes + c.DstGap;
  const uint8_t* const src = c.Src;
  uint8_t* const dst = c.Dst;
  if constexpr (HalfRows<V> && requires { Rule::ShortOnSourceRuns; }) {
    const FastKernelSet* const half = V::HalfSet();
    if (Rule::ShortOnSourceRuns && half != nullptr && int64_t{width} * height >= NarrowRowsArea) {
      const TBlendCountingKernel narrow_kernel = half->Counting[Index];
      constexpr int32_t WidePixels = V::Bytes / 4;
      constexpr int32_t NarrowPixels = WidePixels / 2;
      bool narrow = false;
      uint64_t narrow_bands = 0;
      for (int32_t y = 0; y < height; y += BandRows) {
        const int32_t rows = std::min(BandRows, height - y);
        const uint8_t* s = src + y * src_line;
        uint8_t* d = dst + y * dst_line;
        int32_t computed;
        if (narrow) {
          TBlendContext band = c;
          band.Height = rows;
          band.Src = s;
          band.Dst = d;
          computed = narrow_kernel(band, op);
          ++narrow_bands;
        } else {
          computed = RunRows<V, Rule>(s, d, src_line, dst_line, width, rows, op);
        }
        narrow = 2 * computed < width / (narrow ? NarrowPixels : WidePixels);
      }
      if (narrow_bands != 0)
        NarrowBandsRun[Index].fetch_add(narrow_bands, std::memory_order_relaxed);
      return;
    }
  }
  RunRows<V, Rule>(src, dst, src_line, dst_line, width, height, op);
}

// (w * delta) div A per byte through ScaleByRatio, for n bytes (a multiple of Bytes).
template <class V>
void ScaleBytes(const uint8_t* delta, uint8_t w, uint8_t a, uint8_t* q, std::size_t n) {
  const auto w32 = V::Set32(w);
  const auto a32 = V::Set32(a);
  const auto m = Ratio<V>(w32, a32);
  for (std::size_t i = 0; i + V::Bytes <= n; i += V::Bytes)
    V::Store(q + i, ScaleByRatio<V>(V::Load(delta + i), w32, a32, m));
}

#undef FOOT_SIMD_INLINE

}  // namespace foot::simd
