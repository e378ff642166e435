#include "foot/platform/stop_signals_p.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace foot::platform {

namespace {

// A name that finds no slot is still removed on every ordinary way out.
std::atomic<const char*> temporaries[TemporarySlots];

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Threads inside a NamingSection, and whether a stop is under way.
std::atomic<int> naming_threads{0};
std::atomic<bool> stopping{false};

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : StopSignals)
    sigaddset(&set, signal_number);
  return set;
}

extern "C" void OnStopSignal(int signal_number) {
  const int saved = errno;
  stopping.store(true);
  while (naming_threads.load() > 0) {
    const timespec pause{0, 100000};
    ::nanosleep(&pause, nullptr);
  }
  for (std::atomic<const char*>& slot : temporaries) {
    const char* name = slot.load();
    if (name != nullptr) ::unlink(name);
  }
  // The default action ends the process once the handler returns and the signal is
  // unblocked.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal_number, &standard, nullptr);
  ::raise(signal_number);
  errno = saved;
}

void InstallHandlers() {
  for (const int signal_number : StopSignals) {
    struct sigaction current {};
    if (::sigaction(signal_number, nullptr, &current) != 0 || current.sa_handler != SIG_DFL ||
        (current.sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    struct sigaction handler {};
    handler.sa_handler = OnStopSignal;
    handler.sa_mask = StopSignalSet();
    ::sigaction(signal_number, &handler, nullptr);
  }
  struct sigaction current {};
  if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
      (current.sa_flags & SA_SIGINFO) == 0) {
    std::signal(SIGXFSZ, SIG_IGN);
  }
}

}  // namespace

void PrepareStopSignals() {
  static std::once_flag once;
  std::call_once(once, InstallHandlers);
}

int RegisterTemporary(const char* name) {
  for (int i = 0; i < TemporarySlots; ++i) {
    const char* free_slot = nullptr;
    if (temporaries[i].compare_exchange_strong(free_slot, name)) return i;
  }
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot >= 0 && slot < TemporarySlots) temporaries[slot].store(nullptr);
}

NamingSection::NamingSection() {
  const sigset_t stop_signals = StopSignalSet();
  ::pthread_sigmask(SIG_BLOCK, &stop_signals, &saved_mask_);
  naming_threads.fetch_add(1);
  if (stopping.load()) {
    // The handler may already have removed the names: making one now could leave it.
    naming_threads.fetch_sub(1);
    for (;;)
      ::pause();
  }
}

NamingSection::~NamingSection() {
  naming_threads.fetch_sub(1);
  ::pthread_sigmask(SIG_SETMASK, &saved_mask_, nullptr);
}

}  // namespace foot::platform
