// The main thread is known from the start of the process, whoever starts the library.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <thread>

#include "foot/platform/win32/thread_id.h"

namespace foot {
namespace {

TEST(ThreadId, TheMainThreadIsTheOneThatStartedTheProcess) {
  EXPECT_EQ(platform::MainThreadId(), platform::GetCurrentThreadId());
  uint32_t other = 0;
  std::thread([&] { other = platform::GetCurrentThreadId(); }).join();
  EXPECT_NE(other, platform::MainThreadId());
  // A new process that never starts the library knows its own main thread, not the
  // parent's.
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    ::_exit(platform::MainThreadId() == platform::GetCurrentThreadId() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(::waitpid(child, &status, 0), child);
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

}  // namespace
}  // namespace foot
