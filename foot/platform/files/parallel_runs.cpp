/*
 * Step indexes come from one shared atomic counter, so each index below count runs once on
 * whichever thread takes it; the caller works too, then joins the rest.
 */
#include "foot/platform/files/parallel_runs.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <thread>
#include <vector>

namespace foot::platform {

void RunInParallel(std::size_t count, std::size_t threads,
                   const std::function<void(std::size_t)>& step) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++)
      step(i);
  };
  // Count 3 with 16 threads gives 3 threads; count 0 gives 1, which finds no index.
  threads = std::clamp<std::size_t>(threads, 1, std::max<std::size_t>(count, 1));
  std::vector<std::thread> pool;
  for (std::size_t t = 1; t < threads; ++t) {
    try {
      pool.emplace_back(worker);
    } catch (const std::system_error&) {
      break;  // the threads already made do the work
    }
  }
  worker();
  for (std::thread& thread : pool)
    thread.join();
}

}  // namespace foot::platform
