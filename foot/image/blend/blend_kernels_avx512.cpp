// The vector kernels for AVX-512 (64-byte blocks, sixteen pixels). Built with -mavx512f
// -mavx512bw -mavx512dq -mavx512vl; run only where the processor has those and the
// system saves the ZMM registers (platform::Avx512Usable). Comparisons give bit masks
// here: a lane mask becomes a vector (vpmovm2b/d, which unlike a masked all-ones
// ternary operation reads no register: no chain from one block to the next) where the
// shared kernels combine masks bitwise, and selects are one bitwise ternary operation. The part
// block at the end of a row is read and written with masked loads and stores.
#include "foot/image/blend/blend_kernels_fast_p.h"

#if defined(__x86_64__) && defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512DQ__)

// GCC 12's AVX-512 headers fill unused lanes from an uninitialised value, which its
// -Wuninitialized reports at every use (GCC bug 105593, fixed in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#include <immintrin.h>

#include "foot/image/blend/blend_kernels_set_p.h"

namespace foot {

namespace {

struct Avx512 {
  using R = __m512i;
  static constexpr int Bytes = 64;
  static constexpr uint64_t AllLanes = ~uint64_t{0};

  // The set whose kernels some rows run in (see RunKernel): AVX2, which every processor
  // with AVX-512 has.
  static const FastKernelSet* HalfSet() { return Avx2KernelSet(); }

  static R Load(const uint8_t* p) { return _mm512_loadu_si512(p); }
  static void Store(uint8_t* p, R v) { _mm512_storeu_si512(p, v); }
  // The first Pixels (below 16) pixels at P; the lanes past them read as 0, and their
  // bytes are not touched.
  static __mmask16 PartMask(int32_t pixels) {
    return static_cast<__mmask16>((1u << static_cast<uint32_t>(pixels)) - 1);
  }
  static R LoadPart(const uint8_t* p, int32_t pixels) {
    return _mm512_maskz_loadu_epi32(PartMask(pixels), p);
  }
  static void StorePart(uint8_t* p, int32_t pixels, R v) {
    _mm512_mask_storeu_epi32(p, PartMask(pixels), v);
  }
  static R Zero() { return _mm512_setzero_si512(); }
  static R Set8(uint8_t v) { return _mm512_set1_epi8(static_cast<char>(v)); }
  static R Set16(uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }
  static R Set32(uint32_t v) { return _mm512_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm512_and_si512(a, b); }
  static R Or(R a, R b) { return _mm512_or_si512(a, b); }
  static R Xor(R a, R b) { return _mm512_xor_si512(a, b); }
  static R AndNot(R a, R b) { return _mm512_andnot_si512(a, b); }  // ~a & b
  static R Add8(R a, R b) { return _mm512_add_epi8(a, b); }
  static R Sub8(R a, R b) { return _mm512_sub_epi8(a, b); }
  static R SubsU8(R a, R b) { return _mm512_subs_epu8(a, b); }
  static R Add32(R a, R b) { return _mm512_add_epi32(a, b); }
  static R Sub32(R a, R b) { return _mm512_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm512_mullo_epi16(a, b); }
  static R MulHiU16(R a, R b) { return _mm512_mulhi_epu16(a, b); }
  template <int N>
  static R Srl16(R a) {
    return _mm512_srli_epi16(a, N);
  }
  template <int N>
  static R Srl32(R a) {
    return _mm512_srli_epi32(a, N);
  }
  template <int N>
  static R Sll32(R a) {
    return _mm512_slli_epi32(a, N);
  }
  static R CmpEq8(R a, R b) { return _mm512_movm_epi8(_mm512_cmpeq_epi8_mask(a, b)); }
  static R CmpEq32(R a, R b) { return _mm512_movm_epi32(_mm512_cmpeq_epi32_mask(a, b)); }
  static R UnpackLo8(R a, R b) { return _mm512_unpacklo_epi8(a, b); }
  static R UnpackHi8(R a, R b) { return _mm512_unpackhi_epi8(a, b); }
  static R SpreadLo(R a) {
    const R spread =
        _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5));
    return _mm512_shuffle_epi8(a, spread);
  }
  static R SpreadHi(R a) {
    const R spread = _mm512_broadcast_i32x4(
        _mm_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13));
    return _mm512_shuffle_epi8(a, spread);
  }
  static R PackUs16(R a, R b) { return _mm512_packus_epi16(a, b); }
  // Bits of a where mask is set, of b elsewhere.
  static R Select(R mask, R a, R b) { return _mm512_ternarylogic_epi32(mask, a, b, 0xCA); }
  static uint64_t MoveMask8(R a) { return _mm512_movepi8_mask(a); }
  // Each pixel's alpha byte in all four of its bytes.
  static R AlphaBroadcast(R p) {
    const R spread = _mm512_broadcast_i32x4(
        _mm_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15));
    return _mm512_shuffle_epi8(p, spread);
  }
  // The float quotient n / a per 32-bit lane, truncated (exact where the divider uses it).
  static R Quotient32(R n, R a) {
    return _mm512_cvttps_epi32(_mm512_div_ps(_mm512_cvtepi32_ps(n), _mm512_cvtepi32_ps(a)));
  }
};

// Constant-initialised: no code of this file runs before the processor is asked.
constexpr FastKernelSet Set = simd::MakeKernelSet<Avx512>();

}  // namespace

const FastKernelSet* Avx512KernelSet() {
  return &Set;
}

}  // namespace foot

#else

namespace foot {
const FastKernelSet* Avx512KernelSet() {
  return nullptr;
}
}  // namespace foot

#endif
