#include "batch_runner.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "cli_error.h"

namespace foot::cli {

unsigned CoreCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t RunBatch(const std::vector<std::string>& names,
                     const std::function<void(std::size_t)>& work, const BatchSettings& settings,
                     std::ostream& err) {
  const std::size_t count = names.size();
  std::atomic<std::size_t> next{0};
  std::mutex report_mutex;  // guards Err, Done and Failed
  std::size_t done = 0;
  std::size_t failed = 0;
  // The progress line is cleared before anything else is written.
  auto clear_progress = [&] {
    if (settings.progress) err << "\r\033[K";
  };
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) {
      std::exception_ptr failure;
      try {
        work(i);
      } catch (...) {
        failure = std::current_exception();
      }
      std::lock_guard lock(report_mutex);
      ++done;
      if (failure) {
        ++failed;
        clear_progress();
        err << "foot: " << names[i] << ": " << DescribeFailure(failure) << "\n";
      }
      if (settings.progress) {
        clear_progress();
        err << "[" << done << "/" << count << "] " << names[i] << std::flush;
      }
    }
  };
  const std::size_t threads =
      std::clamp<std::size_t>(settings.jobs, 1, std::max<std::size_t>(count, 1));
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
  if (settings.progress) {
    clear_progress();
    err << std::flush;
  }
  return failed;
}

}  // namespace foot::cli
