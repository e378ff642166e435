// A program that links only the library: saving a file changes the handling of no signal,
// and InstallStopHandlers, the programs' explicit call, sets the stop handlers (leaving a
// signal the program has set alone) and makes SIGXFSZ a write error. Exits 0 when all
// holds, else prints what does not.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>

#include "foot/support/replace_file_stream.h"

namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGXFSZ};

struct sigaction Disposition(int signal_number) {
  struct sigaction current {};
  ::sigaction(signal_number, nullptr, &current);
  return current;
}

bool Same(const struct sigaction& a, const struct sigaction& b) {
  return a.sa_handler == b.sa_handler && a.sa_flags == b.sa_flags;
}

// Saves a file in a folder of its own, through a replacing stream.
void Save() {
  char folder[] = "/tmp/foot-signals-XXXXXX";
  if (::mkdtemp(folder) == nullptr) {
    std::perror("mkdtemp");
    std::exit(2);
  }
  const std::string file = std::string(folder) + "/saved.f";
  {
    foot::TAReplaceFileStream stream(file);
    stream.WriteBuffer("saved", 5);
    stream.Commit();
  }
  std::filesystem::remove_all(folder);
}

}  // namespace

int main() {
  int faults = 0;
  struct sigaction before[std::size(Signals)];
  for (std::size_t i = 0; i < std::size(Signals); ++i)
    before[i] = Disposition(Signals[i]);
  Save();
  int changed = 0;
  for (std::size_t i = 0; i < std::size(Signals); ++i) {
    if (Same(before[i], Disposition(Signals[i]))) continue;
    std::printf("a save changed the handling of %s\n", ::strsignal(Signals[i]));
    ++changed;
  }
  std::printf("%d changed by a save\n", changed);
  faults += changed;

  // A program that ignores hang-ups (as under nohup) keeps ignoring them.
  std::signal(SIGHUP, SIG_IGN);
  foot::InstallStopHandlers();
  for (const int signal_number : {SIGINT, SIGTERM}) {
    const struct sigaction now = Disposition(signal_number);
    if (now.sa_handler == SIG_DFL || now.sa_handler == SIG_IGN) {
      std::printf("no stop handler for %s\n", ::strsignal(signal_number));
      ++faults;
    }
  }
  if (Disposition(SIGHUP).sa_handler != SIG_IGN) {
    std::printf("the program's handling of %s was replaced\n", ::strsignal(SIGHUP));
    ++faults;
  }
  if (Disposition(SIGXFSZ).sa_handler != SIG_IGN) {
    std::printf("%s still ends the process\n", ::strsignal(SIGXFSZ));
    ++faults;
  }
  Save();
  return faults == 0 ? 0 : 1;
}
