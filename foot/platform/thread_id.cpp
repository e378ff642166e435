/*
 * Reads the kernel thread id through the gettid system call and keeps the main thread's id in an
 * atomic that any thread can read.
 */
#include "foot/platform/thread_id.h"

#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace foot::platform {

namespace {
// Stays 0 until RecordMainThreadId runs.
std::atomic<uint32_t> main_thread_id{0};
}

uint32_t GetCurrentThreadId() {
  return static_cast<uint32_t>(::syscall(SYS_gettid));
}

void RecordMainThreadId() {
  main_thread_id.store(GetCurrentThreadId());
}

uint32_t MainThreadId() {
  return main_thread_id.load();
}

void Sleep(uint32_t milliseconds) {
  std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

}  // namespace foot::platform
