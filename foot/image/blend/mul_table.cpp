/*
 * Fills and frees the global product table: entry i holds (i >> 8) * (i & 255), so entry 0x0302
 * holds 6.
 */
#include "foot/image/blend/mul_table.h"

#include "foot/platform/win32/memory.h"

namespace foot {

uint16_t* MulTable = nullptr;

void CreateMulTable() {
  auto* table = static_cast<uint16_t*>(platform::AllocZeroed(MulTableSize * sizeof(uint16_t)));
  for (uint32_t i = 0; i < MulTableSize; ++i)
    table[i] = static_cast<uint16_t>((i >> 8) * (i & 255));
  FreeMulTable();
  MulTable = table;
}

void FreeMulTable() {
  platform::FreeMem(MulTable);
  MulTable = nullptr;
}

}  // namespace foot
