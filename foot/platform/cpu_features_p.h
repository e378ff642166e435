// What the processor and the operating system let a program run, for the instruction
// sets the library has kernels for beyond those every x86-64 has.
#pragma once

namespace foot::platform {

// True where the processor has AVX and AVX2 and the operating system saves the YMM
// registers' upper halves on a switch (XCR0: the SSE and AVX parts). False off x86-64.
bool Avx2Usable();

// True where the processor has AVX-512F, BW, DQ and VL and the operating system saves the
// full vector state on a switch (XCR0: the SSE, AVX, opmask and both ZMM parts). The
// processor's flags alone do not say the second: a system that does not save the ZMM
// registers leaves the instructions faulting or the registers lost. False off x86-64.
bool Avx512Usable();

}  // namespace foot::platform
