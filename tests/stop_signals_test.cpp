// The stop handlers' removal of registered temporaries, run while threads register and
// release names: it removes only names registered at that moment, never a name a thread
// has released and whose memory it has reused.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "foot/platform/files/stop_signals_p.h"
#include "test_support.h"

namespace foot {
namespace {

namespace fs = std::filesystem;

// Thread T's name in round R: the same length for every round and for the decoy.
std::string NameIn(const test::TempDir& dir, char kind, int thread, int round) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%d-%06d", kind, thread, round);
  return dir.File(text);
}

void Touch(const std::string& name) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  ASSERT_GE(fd, 0) << name;
  ::close(fd);
}

TEST(StopSignals, RemovalTakesOnlyTheNamesRegisteredAtThatMoment) {
  test::TempDir dir;
  constexpr int Threads = 4;
  constexpr int Rounds = 3000;
  std::vector<std::string> decoys;
  for (int t = 0; t < Threads; ++t) {
    decoys.push_back(NameIn(dir, 'd', t, 0));
    Touch(decoys.back());
  }
  std::atomic<bool> done{false};
  std::thread remover([&] {
    while (!done)
      platform::RemoveRegisteredTemporaries();
  });
  std::vector<std::thread> writers;
  for (int t = 0; t < Threads; ++t) {
    writers.emplace_back([&, t] {
      for (int round = 0; round < Rounds; ++round) {
        std::string name = NameIn(dir, 't', t, round);
        Touch(name);
        const int slot = platform::RegisterTemporary(name.c_str());
        ASSERT_GE(slot, 0);
        platform::ReleaseTemporary(slot);
        ::unlink(name.c_str());  // the remover may have taken it already
        // The released name's memory now holds another file's name, as freed memory may
        // once the next target's name is made in it.
        name.replace(0, name.size(), decoys[t]);
      }
    });
  }
  for (std::thread& writer : writers)
    writer.join();
  done = true;
  remover.join();
  for (const std::string& decoy : decoys)
    EXPECT_TRUE(fs::exists(decoy)) << decoy << " was removed";
  EXPECT_EQ(test::NamesIn(dir.Path()).size(), decoys.size());
}

// A stop noted while stops are deferred ends the process only once the program says it is
// done, as the signal would have (the named temporaries removed); a second stop ends it at
// once. Each case runs in a child process, which the signal ends.
TEST(StopSignals, ADeferredStopEndsTheProcessWhenTheProgramIsDone) {
  test::TempDir dir;
  for (const bool second_signal : {false, true}) {
    SCOPED_TRACE(second_signal ? "a second signal" : "one signal");
    const std::string temporary = NameIn(dir, 't', 0, second_signal ? 1 : 0);
    const std::string went_on = NameIn(dir, 'w', 0, second_signal ? 1 : 0);
    Touch(temporary);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      platform::InstallStopSignals();
      platform::DeferStops(true);
      platform::RegisterTemporary(temporary.c_str());
      ::raise(SIGTERM);
      // Still running: the stop is only noted, and the temporary is still there.
      if (platform::DeferredStop() != SIGTERM || !fs::exists(temporary)) ::_exit(3);
      ::close(::open(went_on.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
      if (second_signal) ::raise(SIGHUP);
      platform::CompleteDeferredStop();
      ::_exit(4);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << "exit status " << WEXITSTATUS(status);
    EXPECT_EQ(WTERMSIG(status), second_signal ? SIGHUP : SIGTERM);
    EXPECT_TRUE(fs::exists(went_on)) << "the first signal ended the process";
    EXPECT_FALSE(fs::exists(temporary));
  }
}

}  // namespace
}  // namespace foot
