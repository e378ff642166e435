// What the processor and the operating system let a program run, for the instruction
// sets the library has code for beyond those every x86-64 has, and the one level that
// every choice of that code follows.
#pragma once

#include <cstdint>

#include "foot/platform/cpu/simd_level.h"

namespace foot::platform {

// What the checks below read: CPUID.1:ECX, CPUID.(7,0):EBX and XCR0, the state the system
// saves on a switch (0 where the system has not turned XSAVE on and XGETBV may not run).
struct ProcessorReport {
  uint32_t Leaf1Ecx = 0;
  uint32_t Leaf7Ebx = 0;
  uint64_t EnabledState = 0;
};

// This processor's report; all zero off x86-64.
ProcessorReport ReadProcessorReport();

// True where the report has AVX and AVX2 and the system saves the YMM registers' upper
// halves (XCR0: the SSE and AVX parts).
bool Avx2UsableOn(const ProcessorReport& report);
// True where the report has AVX2, AVX-512F, BW, DQ and VL and the system saves the full vector
// state (XCR0: the SSE, AVX, opmask and both ZMM parts). The processor's flags alone do
// not say the second: a system that does not save the ZMM registers leaves the
// instructions faulting or the registers lost.
bool Avx512UsableOn(const ProcessorReport& report);

// The two above for this processor. False off x86-64.
bool Avx2Usable();
bool Avx512Usable();

// The best level this processor and system run: Sse2 on every x86-64, Scalar elsewhere.
// Asked once, then remembered.
SimdLevel ProcessorSimdLevel();

// The level code is chosen at now: min(cap, ProcessorSimdLevel()), or Scalar while the
// portable code is forced. The cap and the forcing start from the environment
// (FOOT_SIMD_LEVEL, FOOT_REFERENCE_KERNELS=1) at the first use. Any thread may call the
// functions below at any time; a choice made while another thread changes the cap
// follows the old cap or the new one.
SimdLevel ChosenSimdLevel();

SimdLevel LevelCap();
void SetLevelCap(SimdLevel cap);
bool PortableCodeForced();
void ForcePortableCode(bool on);
// Reads the environment again: FOOT_SIMD_LEVEL caps the level (no cap where it is unset
// or names no level), FOOT_REFERENCE_KERNELS=1 forces the portable code.
void ApplySimdEnvironment();

}  // namespace foot::platform
