/*
 * Tests AllocScratch and FreeMem: blocks of 1 MB or more start on a 2 MB boundary and can be
 * written end to end, zero bytes gives null, and sizes too large to round up or an injected
 * failure raise std::bad_alloc.
 */
#include "foot/platform/win32/memory.h"
#include "foot/platform/win32/memory_p.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <new>

namespace foot::platform {
namespace {

// 2 << 20 = 2097152, the alignment expected of large blocks.
constexpr std::size_t HugePage = std::size_t{2} << 20;

TEST(ScratchBlock, LargeBlocksStartOnA2MbBoundaryAndHoldEveryByteAsked) {
  // From 1 MB on (a 512 x 512 picture's pixels).
  for (const std::size_t size :
       {HugePage / 2, HugePage, HugePage + 1, 4 * HugePage - 16385, 3 * HugePage}) {
    // The sizes cover one and several 2 MB units, one byte over a unit, and an uneven size under
    // four units.
    SCOPED_TRACE(size);
    auto* block = static_cast<uint8_t*>(AllocScratch(size));
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % HugePage, 0u);
    std::memset(block, 0xA5, size);  // every byte is the caller's (ASan checks the bounds)
    EXPECT_EQ(block[size - 1], 0xA5);
    FreeMem(block);
  }
}

TEST(ScratchBlock, SmallBlocksAndNone) {
  EXPECT_EQ(AllocScratch(0), nullptr);
  auto* block = static_cast<uint8_t*>(AllocScratch(100));
  ASSERT_NE(block, nullptr);
  std::memset(block, 1, 100);
  FreeMem(block);
}

TEST(ScratchBlock, ASizeThatCannotBeRoundedUpIsRefused) {
  EXPECT_THROW(AllocScratch(SIZE_MAX), std::bad_alloc);
  // Even 1 MB below SIZE_MAX, rounding up to a 2 MB multiple would pass SIZE_MAX.
  EXPECT_THROW(AllocScratch(SIZE_MAX - HugePage / 2), std::bad_alloc);
}

TEST(ScratchBlock, AnInjectedFailureThrowsBadAlloc) {
  for (const std::size_t size : {std::size_t{100}, 3 * HugePage}) {
    // With 0 the next allocation fails; -1 turns the injection off so later allocations succeed.
    FailAllocationAfter(0);
    EXPECT_THROW(AllocScratch(size), std::bad_alloc);
    FailAllocationAfter(-1);
  }
}

}  // namespace
}  // namespace foot::platform
