#include "foot/platform/stop_signals_p.h"

#include <unistd.h>

#include <atomic>
#include <csignal>
#include <mutex>

namespace foot::platform {

namespace {

// Enough for one temporary per thread of any batch; a name that finds no slot is still
// removed on every ordinary way out.
constexpr int TemporarySlots = 256;
std::atomic<const char*> temporaries[TemporarySlots];

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

extern "C" void OnStopSignal(int signal_number) {
  const int saved = errno;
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
    sigemptyset(&handler.sa_mask);
    for (const int other : StopSignals)
      sigaddset(&handler.sa_mask, other);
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

}  // namespace foot::platform
