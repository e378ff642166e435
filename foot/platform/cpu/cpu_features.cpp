#include "foot/platform/cpu/cpu_features_p.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#include <cpuid.h>
#endif

namespace foot {

namespace {

constexpr std::array<const char*, 4> LevelNames = {"scalar", "sse2", "avx2", "avx512"};
static_assert(static_cast<std::size_t>(SimdLevel::Avx512) + 1 == LevelNames.size(),
              "one name per level, in its order");

}  // namespace

const char* SimdLevelName(SimdLevel level) {
  const auto i = static_cast<std::size_t>(level);
  return i < LevelNames.size() ? LevelNames[i] : LevelNames.front();
}

bool ParseSimdLevel(std::string_view name, SimdLevel& level) {
  for (std::size_t i = 0; i < LevelNames.size(); ++i) {
    if (name == LevelNames[i]) {
      level = static_cast<SimdLevel>(i);
      return true;
    }
  }
  return false;
}

namespace platform {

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
// CPUID.(7,0):EBX: AVX-512F (16), DQ (17), BW (30), VL (31), and AVX2: each level runs the
// code of those below it (the AVX-512 kernels hand rows to the AVX2 ones), which a
// processor or hypervisor that reports AVX-512 without AVX2 would not run.
constexpr uint32_t Avx512Bits = Avx2Bits | (1u << 16) | (1u << 17) | (1u << 30) | (1u << 31);

// True when the system saves State and the report has AVX and the CPUID.(7,0):EBX
// features Bits.
bool Usable(const ProcessorReport& report, uint64_t state, uint32_t bits) {
  if ((report.Leaf1Ecx & OsXsaveBit) == 0 || (report.Leaf1Ecx & AvxBit) == 0) return false;
  if ((report.EnabledState & state) != state) return false;
  return (report.Leaf7Ebx & bits) == bits;
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
// XCR0, read with the instruction's bytes so that this file needs no -mxsave.
uint64_t EnabledState() {
  uint32_t lo = 0;
  uint32_t hi = 0;
  __asm__ volatile(".byte 0x0f, 0x01, 0xd0" : "=a"(lo), "=d"(hi) : "c"(0));
  return (uint64_t{hi} << 32) | lo;
}
#endif

// The cap in the low bits, and the bit that forces the portable code: one word, so that a
// choice reads both at once.
constexpr uint8_t ForcedBit = 0x80;

uint8_t ChoiceWord(SimdLevel cap, bool forced) {
  return static_cast<uint8_t>(static_cast<uint8_t>(cap) | (forced ? ForcedBit : 0));
}

uint8_t EnvironmentChoice() {
  const char* forced = std::getenv("FOOT_REFERENCE_KERNELS");
  const char* cap = std::getenv("FOOT_SIMD_LEVEL");
  SimdLevel level = SimdLevel::Avx512;
  if (cap == nullptr || !ParseSimdLevel(cap, level)) level = SimdLevel::Avx512;
  return ChoiceWord(level, forced != nullptr && std::strcmp(forced, "1") == 0);
}

// Made from the environment by the first thread that asks.
std::atomic<uint8_t>& Choice() {
  static std::atomic<uint8_t> choice{EnvironmentChoice()};
  return choice;
}

}  // namespace

ProcessorReport ReadProcessorReport() {
  ProcessorReport report;
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
  unsigned eax = 0;
  unsigned ebx = 0;
  unsigned ecx = 0;
  unsigned edx = 0;
  if (__get_cpuid(1, &eax, &ebx, &ecx, &edx) == 0) return report;
  report.Leaf1Ecx = ecx;
  if ((ecx & OsXsaveBit) != 0) report.EnabledState = EnabledState();
  if (__get_cpuid_count(7, 0, &eax, &ebx, &ecx, &edx) != 0) report.Leaf7Ebx = ebx;
#endif
  return report;
}

bool Avx2UsableOn(const ProcessorReport& report) {
  return Usable(report, YmmState, Avx2Bits);
}

bool Avx512UsableOn(const ProcessorReport& report) {
  return Usable(report, ZmmState, Avx512Bits);
}

bool Avx2Usable() {
  return Avx2UsableOn(ReadProcessorReport());
}

bool Avx512Usable() {
  return Avx512UsableOn(ReadProcessorReport());
}

SimdLevel ProcessorSimdLevel() {
  static const SimdLevel level = [] {
#if defined(__x86_64__)
    const ProcessorReport report = ReadProcessorReport();
    if (Avx512UsableOn(report)) return SimdLevel::Avx512;
    if (Avx2UsableOn(report)) return SimdLevel::Avx2;
    return SimdLevel::Sse2;  // every x86-64
#else
    return SimdLevel::Scalar;
#endif
  }();
  return level;
}

SimdLevel ChosenSimdLevel() {
  const uint8_t choice = Choice().load(std::memory_order_relaxed);
  if ((choice & ForcedBit) != 0) return SimdLevel::Scalar;
  const auto cap = static_cast<SimdLevel>(choice & ~ForcedBit);
  const SimdLevel processor = ProcessorSimdLevel();
  return cap < processor ? cap : processor;
}

SimdLevel LevelCap() {
  return static_cast<SimdLevel>(Choice().load(std::memory_order_relaxed) & ~ForcedBit);
}

void SetLevelCap(SimdLevel cap) {
  uint8_t choice = Choice().load(std::memory_order_relaxed);
  while (!Choice().compare_exchange_weak(choice, ChoiceWord(cap, (choice & ForcedBit) != 0),
                                         std::memory_order_relaxed)) {
  }
}

bool PortableCodeForced() {
  return (Choice().load(std::memory_order_relaxed) & ForcedBit) != 0;
}

void ForcePortableCode(bool on) {
  if (on) {
    Choice().fetch_or(ForcedBit, std::memory_order_relaxed);
  } else {
    Choice().fetch_and(static_cast<uint8_t>(~ForcedBit), std::memory_order_relaxed);
  }
}

void ApplySimdEnvironment() {
  Choice().store(EnvironmentChoice(), std::memory_order_relaxed);
}

}  // namespace platform

}  // namespace foot
