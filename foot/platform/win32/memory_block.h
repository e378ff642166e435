// A pixel or byte block from AllocZeroed owned by one scope: freed on every way out
// unless released.
#pragma once

#include <cstdint>
#include <memory>

#include "foot/platform/win32/memory.h"

namespace foot::platform {

struct FreeMemDeleter {
  void operator()(uint8_t* p) const { FreeMem(p); }
};
using MemBlock = std::unique_ptr<uint8_t, FreeMemDeleter>;

// A new zero-filled block of size bytes (none for 0); throws std::bad_alloc.
inline MemBlock NewMemBlock(std::size_t size) {
  return MemBlock(static_cast<uint8_t*>(AllocZeroed(size)));
}

}  // namespace foot::platform
