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

// A block of at least size bytes, not cleared, for a large scratch buffer that is
// written before it is read: from 1 MB on it is aligned to 2 MB and spans whole 2 MB
// pages, all of which the system is asked to back with huge pages (its first write then
// faults once per 2 MB instead of once per 4 KB, which on these machines costs far more
// than the writing: for a 1 MB block, 256 faults against one). A size of 0 gives no block
// (nullptr). Freed with FreeMem.
void* AllocScratch(std::size_t size);

// Frees a block from the routines above; nullptr is ignored.
void FreeMem(void* block);

}  // namespace foot::platform
