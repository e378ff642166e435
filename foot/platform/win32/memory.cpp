#include "foot/platform/win32/memory.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "foot/platform/win32/memory_p.h"

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace foot::platform {

namespace {

std::atomic<int> allocations_before_failure{-1};

// Throws when a test asked for this allocation to fail.
void CheckInjectedFailure() {
  if (allocations_before_failure.load(std::memory_order_relaxed) < 0) return;
  if (allocations_before_failure.fetch_sub(1) == 0) throw std::bad_alloc();
}

// Blocks from this size on are pixel blocks worth backing with huge pages.
constexpr std::size_t HugeBlock = std::size_t{4} << 20;
constexpr std::uintptr_t HugePage = std::uintptr_t{2} << 20;

// Asks the system to back the whole 2 MB pages inside a block just allocated with huge
// pages where it offers them. A large block comes fresh from the system, untouched, so
// its first write then faults once per 2 MB instead of once per 4 KB, which costs far
// more than the writing on these machines. Advice only; nothing changes where the
// system declines.
void AdviseHugePages(void* block, std::size_t size) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  const auto begin = reinterpret_cast<std::uintptr_t>(block);
  const std::uintptr_t first = (begin + HugePage - 1) & ~(HugePage - 1);
  const std::uintptr_t last = (begin + size) & ~(HugePage - 1);
  if (first < last) {
    ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
  }
#else
  (void)block;
  (void)size;
#endif
}

}  // namespace

void FailAllocationAfter(int count) {
  allocations_before_failure = count;
}

void* AllocZeroed(std::size_t size) {
  if (size == 0) return nullptr;
  CheckInjectedFailure();
  void* block = std::calloc(1, size);
  if (block == nullptr) throw std::bad_alloc();
  if (size >= HugeBlock) AdviseHugePages(block, size);
  return block;
}

void* AllocScratch(std::size_t size) {
  if (size == 0) return nullptr;
  CheckInjectedFailure();
  if (size > SIZE_MAX - HugePage) throw std::bad_alloc();  // no size rounds up past the top
  if (size < HugePage / 2) {
    void* block = std::malloc(size);
    if (block == nullptr) throw std::bad_alloc();
    return block;
  }
  const std::size_t whole = (size + HugePage - 1) & ~(HugePage - 1);
  void* block = std::aligned_alloc(HugePage, whole);
  if (block == nullptr) throw std::bad_alloc();
  AdviseHugePages(block, whole);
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
  if (block == nullptr) return AllocZeroed(size);
  auto* grown = static_cast<unsigned char*>(ReallocMem(block, size));
  if (grown != nullptr && size > old_size) std::memset(grown + old_size, 0, size - old_size);
  return grown;
}

void FreeMem(void* block) {
  std::free(block);
}

}  // namespace foot::platform
