#include "foot/platform/cpu_features_p.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <cstdint>
#endif

namespace foot::platform {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

// CPUID.1:ECX bit 27: the system has turned XSAVE on, so XGETBV may be run.
constexpr uint32_t OsXsaveBit = 1u << 27;
// CPUID.1:ECX bit 28: AVX.
constexpr uint32_t AvxBit = 1u << 28;
// XCR0: SSE (1) and AVX (2), the YMM registers' upper halves.
constexpr uint64_t YmmState = (1u << 1) | (1u << 2);
// XCR0: the YMM state, the opmask registers (5), the upper halves of ZMM0-15 (6) and
// ZMM16-31 (7).
constexpr uint64_t ZmmState = YmmState | (1u << 5) | (1u << 6) | (1u << 7);
// CPUID.(7,0):EBX: AVX2 (5).
constexpr uint32_t Avx2Bits = 1u << 5;
// CPUID.(7,0):EBX: AVX-512F (16), DQ (17), BW (30), VL (31).
constexpr uint32_t Avx512Bits = (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);

// XCR0, the state the system saves; read with the instruction's bytes so that this file
// needs no -mxsave.
uint64_t EnabledState() {
  uint32_t lo = 0;
  uint32_t hi = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
}

// True when the system saves State and the processor has AVX and the CPUID.(7,0):EBX
// feature Bits.
bool Usable(uint64_t state, uint32_t bits) {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return false;
  if ((ecx & OsXsaveBit) == 0 || (ecx & AvxBit) == 0) return false;
  if ((EnabledState() & state) != state) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & bits) == bits;
}

}  // namespace

bool Avx2Usable() {
  return Usable(YmmState, Avx2Bits);
}

bool Avx512Usable() {
  return Usable(ZmmState, Avx512Bits);
}

#else

bool Avx2Usable() {
  return false;
}

bool Avx512Usable() {
  return false;
}

#endif

}  // namespace foot::platform
