// The product table of the blend kernels: entry a * 256 + b holds a * b.
#pragma once

#include <cstdint>

namespace foot {

inline constexpr int MulTableSize = 65536;

// 65,536 entries, made by InitFoot and freed by DoneFoot; null outside that span.
extern uint16_t* MulTable;

// Allocates and fills MulTable.
void CreateMulTable();
void FreeMulTable();

}  // namespace foot
