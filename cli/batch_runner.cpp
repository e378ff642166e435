#include "batch_runner.h"

#include <algorithm>
#include <exception>
#include <mutex>
#include <thread>

#include "cli_error.h"
#include "foot/platform/parallel_runs.h"
#include "foot/platform/replacement_group.h"
#include "foot/support/commit_group.h"

namespace foot::cli {

unsigned CoreCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

std::size_t RunBatch(const std::vector<std::string>& names,
                     const std::function<void(std::size_t)>& work, const BatchSettings& settings,
                     std::ostream& err) {
  const std::size_t count = names.size();
  const std::size_t threads =
      std::clamp<std::size_t>(settings.jobs, 1, std::max<std::size_t>(count, 1));
  // Besides the group, each thread may hold a stream being written and a finished file of
  // a job not yet counted against the limit.
  const std::size_t group_limit = platform::ReplacementGroupLimit(2 * threads);
  TACommitGroup group;
  std::mutex report_mutex;  // guards Err, Done, Failed and JobFailed
  std::size_t done = 0;
  std::size_t failed = 0;
  std::vector<bool> job_failed(count, false);
  // The progress line is cleared before anything else is written.
  auto clear_progress = [&] {
    if (settings.progress) err << "\r\033[K";
  };
  auto report_failure = [&](std::size_t i, const std::exception_ptr& failure) {
    if (!job_failed[i]) {
      job_failed[i] = true;
      ++failed;
    }
    clear_progress();
    err << "foot: " << names[i] << ": " << DescribeFailure(failure) << "\n";
  };
  auto commit = [&] {
    const std::vector<TACommitGroup::Failure> failures = group.Commit();
    std::lock_guard lock(report_mutex);
    for (const TACommitGroup::Failure& failure : failures)
      report_failure(failure.tag, failure.error);
  };
  platform::RunInParallel(count, threads, [&](std::size_t i) {
    std::exception_ptr failure;
    try {
      const TACommitGroup::Deferral deferral(group, i);
      work(i);
    } catch (...) {
      failure = std::current_exception();
    }
    {
      std::lock_guard lock(report_mutex);
      ++done;
      if (failure) report_failure(i, failure);
      if (settings.progress) {
        clear_progress();
        err << "[" << done << "/" << count << "] " << names[i] << std::flush;
      }
    }
    if (group.Pending() >= group_limit) commit();
  });
  commit();
  if (settings.progress) {
    clear_progress();
    err << std::flush;
  }
  return failed;
}

}  // namespace foot::cli
