#include "foot/platform/files/stop_signals_p.h"

#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <mutex>

namespace foot::platform {

namespace {

// A slot's states. Only its owner moves it from Free through Writing to Ready and back to
// Free; a handler moves it from Ready to Taken while it unlinks the name, and back.
enum SlotState : int { Free, Writing, Ready, Taken };

// Every member has a constant zero initialiser, so the table (4 MiB) lies in zeroed storage
// that no start-up code touches: its pages cost nothing until a slot is used.
struct TemporarySlot {
  std::atomic<int> state{Free};
  char name[TemporaryNameSize] = {};
};

// The handlers touch nothing but these lock-free atomics and the slots' own buffers.
static_assert(std::atomic<int>::is_always_lock_free);
static_assert(std::atomic<bool>::is_always_lock_free);

TemporarySlot temporaries[TemporarySlots];

constexpr int StopSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Sections entered by all threads, sections entered by this one, and whether a stop is
// under way.
std::atomic<int> naming_sections{0};
// Read by a handler: a model whose first use in a thread allocates nothing.
__attribute__((tls_model("initial-exec"))) thread_local int own_naming_sections = 0;
std::atomic<bool> stopping{false};
// Whether the first stop is only noted, and the signal noted.
std::atomic<bool> deferring{false};
std::atomic<int> deferred{0};

sigset_t StopSignalSet() {
  sigset_t set;
  sigemptyset(&set);
  for (const int signal_number : StopSignals)
    sigaddset(&set, signal_number);
  return set;
}

// Blocks the stop signals in the calling thread for its life, so that a handler never
// sees the two section counts disagree.
class StopSignalsBlocked {
 public:
  StopSignalsBlocked() {
    const sigset_t stop_signals = StopSignalSet();
    ::pthread_sigmask(SIG_BLOCK, &stop_signals, &saved_);
  }
  ~StopSignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }
  StopSignalsBlocked(const StopSignalsBlocked&) = delete;
  StopSignalsBlocked& operator=(const StopSignalsBlocked&) = delete;

 private:
  sigset_t saved_;
};

long long MonotonicMilliseconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<long long>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

void Pause() {
  const timespec pause{0, 100000};
  ::nanosleep(&pause, nullptr);
}

extern "C" void OnStopSignal(int signal_number) {
  const int saved = errno;
  if (deferring.load()) {
    int none = 0;
    if (deferred.compare_exchange_strong(none, signal_number)) {
      errno = saved;
      return;
    }
  }
  stopping.store(true);
  // The sections of the thread the handler runs on are not waited for: it cannot go on
  // until the handler is done.
  const long long give_up = MonotonicMilliseconds() + NamingWaitMilliseconds;
  while (naming_sections.load() > own_naming_sections && MonotonicMilliseconds() < give_up)
    Pause();
  RemoveRegisteredTemporaries();
  // The default action ends the process once the handler returns and the signal is
  // unblocked.
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  ::sigaction(signal_number, &standard, nullptr);
  ::raise(signal_number);
  errno = saved;
}

// True when the program has left Signal's handling at its default.
bool AtDefault(int signal_number) {
  struct sigaction current {};
  return ::sigaction(signal_number, nullptr, &current) == 0 && current.sa_handler == SIG_DFL &&
         (current.sa_flags & SA_SIGINFO) == 0;
}

void InstallHandlers() {
  for (const int signal_number : StopSignals) {
    if (!AtDefault(signal_number)) continue;
    struct sigaction handler {};
    handler.sa_handler = OnStopSignal;
    handler.sa_mask = StopSignalSet();
    ::sigaction(signal_number, &handler, nullptr);
  }
  if (AtDefault(SIGXFSZ)) std::signal(SIGXFSZ, SIG_IGN);
}

}  // namespace

void InstallStopSignals() {
  static std::once_flag once;
  std::call_once(once, InstallHandlers);
}

void DeferStops(bool defer) {
  deferring.store(defer);
}

int DeferredStop() {
  return deferred.load();
}

void CompleteDeferredStop() {
  deferring.store(false);
  const int signal_number = deferred.load();
  if (signal_number != 0) OnStopSignal(signal_number);
}

int RegisterTemporary(const char* name) {
  const std::size_t length = std::strlen(name);
  if (length >= TemporaryNameSize) return -1;
  for (int i = 0; i < TemporarySlots; ++i) {
    int free_slot = Free;
    if (!temporaries[i].state.compare_exchange_strong(free_slot, Writing)) continue;
    std::memcpy(temporaries[i].name, name, length + 1);
    temporaries[i].state.store(Ready);
    return i;
  }
  return -1;
}

void ReleaseTemporary(int slot) {
  if (slot < 0 || slot >= TemporarySlots) return;
  for (;;) {
    int ready = Ready;
    if (temporaries[slot].state.compare_exchange_strong(ready, Free)) return;
    Pause();  // a handler holds it
  }
}

void RemoveRegisteredTemporaries() {
  for (TemporarySlot& slot : temporaries) {
    int ready = Ready;
    if (!slot.state.compare_exchange_strong(ready, Taken)) continue;
    ::unlink(slot.name);
    slot.state.store(Ready);
  }
}

NamingSection::NamingSection() {
  {
    const StopSignalsBlocked blocked;
    naming_sections.fetch_add(1);
    ++own_naming_sections;
    if (!stopping.load()) return;
    --own_naming_sections;
    naming_sections.fetch_sub(1);
  }
  // The handler may already have removed the names: making one now could leave it.
  for (;;)
    ::pause();
}

NamingSection::~NamingSection() {
  const StopSignalsBlocked blocked;
  --own_naming_sections;
  naming_sections.fetch_sub(1);
}

}  // namespace foot::platform
