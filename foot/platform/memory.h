// Memory blocks from the system allocator. Every routine throws std::bad_alloc
// when the system has no memory for the request.
#pragma once

#include <cstddef>

namespace foot::platform {

// A new block of size bytes, all zero. A size of 0 gives no block (nullptr).
void* AllocZeroed(std::size_t size);

// Resizes block to size bytes keeping the leading contents. A size of 0 frees the block
// and returns nullptr. On failure the old block stays as it was.
void* ReallocMem(void* block, std::size_t size);

// ReallocMem that also zeroes the bytes past old_size when the block grows.
void* ReallocZeroed(void* block, std::size_t old_size, std::size_t size);

// Frees a block from the routines above; nullptr is ignored.
void FreeMem(void* block);

// For tests of out-of-memory paths: after count more successful allocations, the next
// one throws std::bad_alloc (once). A negative count turns this off.
void FailAllocationAfter(int count);

}  // namespace foot::platform
