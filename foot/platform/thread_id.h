// Thread ids and sleeping.
#pragma once

#include <cstdint>

namespace foot::platform {

// The calling thread's kernel thread id.
uint32_t GetCurrentThreadId();

// Records the calling thread as the program's main thread.
void RecordMainThreadId();

// The id recorded by RecordMainThreadId, or 0 when none was recorded.
uint32_t MainThreadId();

// Suspends the calling thread for at least the given number of milliseconds.
void Sleep(uint32_t milliseconds);

}  // namespace foot::platform
