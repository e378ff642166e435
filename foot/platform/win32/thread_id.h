// Thread ids and sleeping.
#pragma once

#include <cstdint>

namespace foot::platform {

// The calling thread's kernel thread id.
uint32_t GetCurrentThreadId();

// The id of the program's main thread: the thread that started the process, whose
// kernel thread id is the process id. Known from the start, with or without the library
// started.
uint32_t MainThreadId();

// Suspends the calling thread for at least the given number of milliseconds.
void Sleep(uint32_t milliseconds);

}  // namespace foot::platform
