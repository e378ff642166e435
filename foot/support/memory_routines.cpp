/*
 * Wraps memmove, memset and memcmp so that a zero or negative count returns before any memory is
 * touched; a count is converted to size_t only once it is known to be positive.
 */
#include "foot/support/memory_routines.h"

#include <cstring>

namespace foot {

void MoveLongs(void* dest, const void* source, int32_t count) {
  if (count <= 0) return;
  // Four bytes per word: a count of 3 moves 12 bytes.
  std::memmove(dest, source, static_cast<std::size_t>(count) * 4);
}

void MoveBytes(void* dest, const void* source, int32_t count) {
  if (count <= 0) return;
  std::memmove(dest, source, static_cast<std::size_t>(count));
}

void FillBytes(void* dest, uint8_t value, int32_t count) {
  if (count <= 0) return;
  std::memset(dest, value, static_cast<std::size_t>(count));
}

bool SameBytes(const void* a, const void* b, int32_t count) {
  if (count <= 0) return true;
  return std::memcmp(a, b, static_cast<std::size_t>(count)) == 0;
}

}  // namespace foot
