// The vector kernels for SSE2 (16-byte blocks, four pixels). Built with -msse2.
#include "foot/image/blend/blend_kernels_fast_p.h"

#if defined(__x86_64__) && defined(__SSE2__)

#include <emmintrin.h>

#include "foot/image/blend/blend_kernels_set_p.h"

namespace foot {

namespace {

// Sse2 is the operation set that simd::MakeKernelSet builds its kernels from. Each member wraps
// one or a few SSE2 intrinsics acting on a 16-byte register that holds four 32-bit pixels.
struct Sse2 {
  using R = __m128i;
  static constexpr int Bytes = 16;
  // There is one bit per byte lane, so this is the value MoveMask8 returns when all 16 byte
  // comparisons hold.
  static constexpr uint32_t AllLanes = 0xFFFF;

  // Loads and stores are unaligned, so rows need no 16-byte alignment.
  static R Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const R*>(p)); }
  static void Store(uint8_t* p, R v) { _mm_storeu_si128(reinterpret_cast<R*>(p), v); }
  static R Zero() { return _mm_setzero_si128(); }
  static R Set8(uint8_t v) { return _mm_set1_epi8(static_cast<char>(v)); }
  static R Set16(uint16_t v) { return _mm_set1_epi16(static_cast<short>(v)); }
  static R Set32(uint32_t v) { return _mm_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm_and_si128(a, b); }
  static R Or(R a, R b) { return _mm_or_si128(a, b); }
  static R Xor(R a, R b) { return _mm_xor_si128(a, b); }
  static R AndNot(R a, R b) { return _mm_andnot_si128(a, b); }  // ~a & b
  static R Add8(R a, R b) { return _mm_add_epi8(a, b); }
  static R Sub8(R a, R b) { return _mm_sub_epi8(a, b); }
  // The subtraction saturates at zero: 10 - 30 gives 0, not 236.
  static R SubsU8(R a, R b) { return _mm_subs_epu8(a, b); }
  static R Add16(R a, R b) { return _mm_add_epi16(a, b); }
  static R Add32(R a, R b) { return _mm_add_epi32(a, b); }
  static R Sub32(R a, R b) { return _mm_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm_mullo_epi16(a, b); }
  // Keeps the upper 16 bits of the unsigned 32-bit product: 0x8000 * 0x0200 = 0x01000000 gives
  // 0x0100.
  static R MulHiU16(R a, R b) { return _mm_mulhi_epu16(a, b); }
  template <int N>
  static R Srl16(R a) {
    return _mm_srli_epi16(a, N);
  }
  template <int N>
  static R Srl32(R a) {
    return _mm_srli_epi32(a, N);
  }
  template <int N>
  static R Sll32(R a) {
    return _mm_slli_epi32(a, N);
  }
  static R CmpEq8(R a, R b) { return _mm_cmpeq_epi8(a, b); }
  static R CmpEq32(R a, R b) { return _mm_cmpeq_epi32(a, b); }
  static R UnpackLo8(R a, R b) { return _mm_unpacklo_epi8(a, b); }
  static R UnpackHi8(R a, R b) { return _mm_unpackhi_epi8(a, b); }
  static R SpreadLo(R a) {
    // The shuffle gives the words w0, w0, w2, w2, and the unpack doubles each pair. Pixel 0's low
    // word then fills words 0-3 and pixel 1's fills words 4-7.
    const R t = _mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 2, 0, 0));
    return _mm_unpacklo_epi32(t, t);
  }
  static R SpreadHi(R a) {
    // This does the same for pixels 2 and 3: words 4 and 6 each fill one 64-bit half.
    const R t = _mm_shufflehi_epi16(a, _MM_SHUFFLE(2, 2, 0, 0));
    return _mm_unpackhi_epi32(t, t);
  }
  // Packs with unsigned saturation: a word of 300 gives 255 and a word of -5 gives 0.
  static R PackUs16(R a, R b) { return _mm_packus_epi16(a, b); }
  // The select works bit by bit, so each mask byte must be all ones or all zeros, as CmpEq8 and
  // CmpEq32 produce.
  static R Select(R mask, R a, R b) { return Or(And(mask, a), AndNot(mask, b)); }
  static uint32_t MoveMask8(R a) { return static_cast<uint32_t>(_mm_movemask_epi8(a)); }
  // Each pixel's alpha byte in all four of its bytes.
  static R AlphaBroadcast(R p) {
    // The logical shift leaves the alpha byte alone in the lane, so the ors add no colour bits.
    // For example, 0x80112233 gives 0x80, then 0x8080, then 0x80808080.
    const R a = _mm_srli_epi32(p, 24);
    const R aa = _mm_or_si128(a, _mm_slli_epi32(a, 8));
    return _mm_or_si128(aa, _mm_slli_epi32(aa, 16));
  }
  // The float quotient n / a per 32-bit lane, truncated (exact where the divider uses it).
  static R Quotient32(R n, R a) {
    // SSE2 has no packed integer division, so both lanes go through single-precision floats.
    return _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(n), _mm_cvtepi32_ps(a)));
  }
};

// Constant-initialised: no code of this file runs before the processor is asked.
constexpr FastKernelSet Set = simd::MakeKernelSet<Sse2>();

}  // namespace

// Returns the constant table, built at compile time. The other branch returns null, which the
// dispatcher's UsableSet treats as no set.
const FastKernelSet* Sse2KernelSet() {
  return &Set;
}

}  // namespace foot

#else

namespace foot {
const FastKernelSet* Sse2KernelSet() {
  return nullptr;
}
}  // namespace foot

#endif
