/*
 * Wraps calloc, realloc and free so that a failed allocation throws std::bad_alloc instead of
 * returning null, and lets tests make one chosen allocation throw through a shared countdown that
 * AllocZeroed and ReallocMem both check before asking the system.
 */
#include "foot/platform/memory.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

namespace foot::platform {

namespace {

// A negative value turns injection off; each checked allocation counts it down.
std::atomic<int> allocations_before_failure{-1};

// Throws when a test asked for this allocation to fail.
void CheckInjectedFailure() {
  if (allocations_before_failure.load(std::memory_order_relaxed) < 0) return;
  // fetch_sub returns the value before the decrement: after FailAllocationAfter(2) the checks see
  // 2 and 1, the third sees 0 and throws, and the counter is then -1, which turns injection off.
  if (allocations_before_failure.fetch_sub(1) == 0) throw std::bad_alloc();
}

}  // namespace

void FailAllocationAfter(int count) {
  allocations_before_failure = count;
}

void* AllocZeroed(std::size_t size) {
  // A zero size returns before the countdown, so it never uses up an injected failure.
  if (size == 0) return nullptr;
  CheckInjectedFailure();
  void* block = std::calloc(1, size);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* ReallocMem(void* block, std::size_t size) {
  if (size == 0) {
    std::free(block);
    return nullptr;
  }
  CheckInjectedFailure();
  void* grown = std::realloc(block, size);
  if (grown == nullptr) throw std::bad_alloc();
  return grown;
}

void* ReallocZeroed(void* block, std::size_t old_size, std::size_t size) {
  // With no block there is nothing to keep, so all of the new block is zeroed whatever old_size
  // says.
  if (block == nullptr) return AllocZeroed(size);
  auto* grown = static_cast<unsigned char*>(ReallocMem(block, size));
  // A shrink or a free leaves no new bytes to clear.
  if (grown != nullptr && size > old_size) std::memset(grown + old_size, 0, size - old_size);
  return grown;
}

void FreeMem(void* block) {
  std::free(block);
}

}  // namespace foot::platform
