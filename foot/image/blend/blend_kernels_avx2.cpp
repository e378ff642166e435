// The vector kernels for AVX2 (32-byte blocks, eight pixels). Built with -mavx2; run
// only where the processor reports AVX2.
#include "foot/image/blend/blend_kernels_fast_p.h"

#if defined(__x86_64__) && defined(__AVX2__)

#include <immintrin.h>

#include "foot/image/blend/blend_kernels_set_p.h"

namespace foot {

namespace {

// Provides the primitive operations that simd::MakeKernelSet builds every kernel from. One 32-byte
// register holds eight 4-byte pixels.
struct Avx2 {
  using R = __m256i;
  static constexpr int Bytes = 32;
  // This has one bit per byte, matching MoveMask8 of a block in which every byte compared true.
  static constexpr uint32_t AllLanes = 0xFFFFFFFFu;

  // The loads and stores are unaligned, so rows need no particular alignment.
  static R Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const R*>(p)); }
  static void Store(uint8_t* p, R v) { _mm256_storeu_si256(reinterpret_cast<R*>(p), v); }
  static R Zero() { return _mm256_setzero_si256(); }
  static R Set8(uint8_t v) { return _mm256_set1_epi8(static_cast<char>(v)); }
  static R Set16(uint16_t v) { return _mm256_set1_epi16(static_cast<short>(v)); }
  static R Set32(uint32_t v) { return _mm256_set1_epi32(static_cast<int>(v)); }
  static R And(R a, R b) { return _mm256_and_si256(a, b); }
  static R Or(R a, R b) { return _mm256_or_si256(a, b); }
  static R Xor(R a, R b) { return _mm256_xor_si256(a, b); }
  static R AndNot(R a, R b) { return _mm256_andnot_si256(a, b); }  // ~a & b
  static R Add8(R a, R b) { return _mm256_add_epi8(a, b); }
  static R Sub8(R a, R b) { return _mm256_sub_epi8(a, b); }
  // This is a saturating unsigned subtraction: 10 - 20 gives 0, not a wrapped value.
  static R SubsU8(R a, R b) { return _mm256_subs_epu8(a, b); }
  static R Add16(R a, R b) { return _mm256_add_epi16(a, b); }
  static R Add32(R a, R b) { return _mm256_add_epi32(a, b); }
  static R Sub32(R a, R b) { return _mm256_sub_epi32(a, b); }
  static R MulLo16(R a, R b) { return _mm256_mullo_epi16(a, b); }
  // Keeps the high 16 bits of each unsigned 16-bit product.
  static R MulHiU16(R a, R b) { return _mm256_mulhi_epu16(a, b); }
  template <int N>
  static R Srl16(R a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static R Srl32(R a) {
    return _mm256_srli_epi32(a, N);
  }
  template <int N>
  static R Sll32(R a) {
    return _mm256_slli_epi32(a, N);
  }
  static R CmpEq8(R a, R b) { return _mm256_cmpeq_epi8(a, b); }
  static R CmpEq32(R a, R b) { return _mm256_cmpeq_epi32(a, b); }
  static R UnpackLo8(R a, R b) { return _mm256_unpacklo_epi8(a, b); }
  static R UnpackHi8(R a, R b) { return _mm256_unpackhi_epi8(a, b); }
  // The byte shuffle works within each 128-bit half, so both halves use the same indices. Bytes
  // 0–1 fill the first four words of a half and bytes 4–5 fill the next four.
  static R SpreadLo(R a) {
    const R spread = _mm256_setr_epi8(0, 1, 0, 1, 0, 1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5, 0, 1, 0, 1, 0,
                                      1, 0, 1, 4, 5, 4, 5, 4, 5, 4, 5);
    return _mm256_shuffle_epi8(a, spread);
  }
  static R SpreadHi(R a) {
    const R spread = _mm256_setr_epi8(8, 9, 8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13, 8, 9,
                                      8, 9, 8, 9, 8, 9, 12, 13, 12, 13, 12, 13, 12, 13);
    return _mm256_shuffle_epi8(a, spread);
  }
  static R PackUs16(R a, R b) { return _mm256_packus_epi16(a, b); }
  // blendv takes its second operand where a mask byte's top bit is set, so the operands are
  // swapped to give a where the mask is set.
  static R Select(R mask, R a, R b) { return _mm256_blendv_epi8(b, a, mask); }
  static uint32_t MoveMask8(R a) { return static_cast<uint32_t>(_mm256_movemask_epi8(a)); }
  // Each pixel's alpha byte in all four of its bytes.
  static R AlphaBroadcast(R p) {
    // Indices 3, 7, 11 and 15 are the alpha bytes of the four pixels in each 128-bit half.
    const R spread = _mm256_setr_epi8(3, 3, 3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15, 3, 3,
                                      3, 3, 7, 7, 7, 7, 11, 11, 11, 11, 15, 15, 15, 15);
    return _mm256_shuffle_epi8(p, spread);
  }
  // The float quotient n / a per 32-bit lane, truncated (exact where the divider uses it).
  static R Quotient32(R n, R a) {
    // Both values are converted to float, divided, then truncated toward zero.
    return _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(n), _mm256_cvtepi32_ps(a)));
  }
};

// Constant-initialised: no code of this file runs before the processor is asked.
constexpr FastKernelSet Set = simd::MakeKernelSet<Avx2>();

}  // namespace

const FastKernelSet* Avx2KernelSet() {
  return &Set;
}

}  // namespace foot

#else

namespace foot {
// Builds without AVX2 return null, so a caller can tell that this set is absent.
const FastKernelSet* Avx2KernelSet() {
  return nullptr;
}
}  // namespace foot

#endif
