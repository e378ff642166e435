// The memory routines' hook for tests of out-of-memory paths; not installed.
#pragma once

namespace foot::platform {

// After count more successful allocations by the routines of memory.h, the next one
// throws std::bad_alloc (once). A negative count turns this off.
void FailAllocationAfter(int count);

}  // namespace foot::platform
