/*
 * Thread ids come from Linux system calls; sleeping uses the standard library.
 */
#include "foot/platform/win32/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace foot::platform {

uint32_t GetCurrentThreadId() {
  return static_cast<uint32_t>(::syscall(SYS_gettid));
}

uint32_t MainThreadId() {
  // The main thread's kernel id equals the process id.
  return static_cast<uint32_t>(::getpid());
}

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace foot::platform
