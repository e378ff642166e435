#include "foot/platform/cpu_features.h"

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>

#include <cstdint>
#endif

namespace foot::platform {

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))

namespace {

// CPUID.1:ECX bit 27: the system has turned XSAVE on, so XGETBV may be run.
constexpr uint32_t OsXsaveBit = 1u << 27;
// XCR0: SSE (1), AVX (2), the opmask registers (5), the upper halves of ZMM0-15 (6) and
// ZMM16-31 (7).
constexpr uint64_t ZmmState = (1u << 1) | (1u << 2) | (1u << 5) | (1u << 6) | (1u << 7);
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

}  // namespace

bool Avx512Usable() {
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0 || (ecx & OsXsaveBit) == 0) return false;
  if ((EnabledState() & ZmmState) != ZmmState) return false;
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) == 0) return false;
  return (ebx & Avx512Bits) == Avx512Bits;
}

#else

bool Avx512Usable() {
  return false;
}

#endif

}  // namespace foot::platform
