// Raw memory routines. The destination comes first; a count of 0 or less touches no
// memory.
//
// Thread safety: the routines touch only the blocks they are handed; any thread may call
// them on blocks that no other thread writes meanwhile.
#pragma once

#include <cstdint>

namespace foot {

// Copies count 32-bit words. Overlapping blocks are copied as if through a buffer.
void MoveLongs(void* dest, const void* source, int32_t count);
// Copies count bytes. Overlapping blocks are copied as if through a buffer.
void MoveBytes(void* dest, const void* source, int32_t count);
// Sets count bytes to value.
void FillBytes(void* dest, uint8_t value, int32_t count);
// True when the count bytes at a equal those at b; true for a count of 0.
bool SameBytes(const void* a, const void* b, int32_t count);

}  // namespace foot
