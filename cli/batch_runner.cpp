#include "batch_runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <exception>
#include <mutex>
#include <thread>

#include "batch_runner_hooks.h"
#include "cli_error.h"
#include "foot/platform/files/parallel_runs.h"
#include "foot/platform/files/replacement_group.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/commit_group.h"
#include "foot/support/exception.h"

namespace foot::cli {

namespace {

// One job's state, guarded by the batch's lock.
struct Slot {
  bool finished = false;  // the job has run (or was passed over after a stop)
  bool settled = false;   // and its files have been committed: its report is final
  bool ran = false;
  JobReport report;
  std::vector<std::exception_ptr> failures;  // the job's own, then its files' commits
};

std::string Quoted(const std::string& name) {
  return "\"" + name + "\"";
}

}  // namespace

BatchHooks& TestHooks() {
  static BatchHooks hooks;
  return hooks;
}

unsigned CoreCount() {
  return std::max(1u, std::thread::hardware_concurrency());
}

bool IsFatalFailure(const std::exception_ptr& failure) {
  try {
    std::rethrow_exception(failure);
  } catch (const foot::Exception& e) {
    // The library's stream errors carry the system's reason as its text.
    for (const int error : {EACCES, EPERM, EROFS, ENOSPC, EDQUOT}) {
      if (!e.Reason.empty() && e.Reason == platform::SystemErrorText(error)) return true;
    }
  } catch (...) {
  }
  return false;
}

BatchResult RunBatch(const std::vector<std::string>& names,
                     const std::function<JobReport(std::size_t, TACommitGroup&)>& work,
                     const BatchSettings& settings, std::ostream& out, std::ostream& err) {
  const std::size_t count = names.size();
  const std::size_t threads =
      std::clamp<std::size_t>(settings.jobs, 1, std::max<std::size_t>(count, 1));
  const BatchHooks hooks = TestHooks();
  auto step = [&](BatchStep reached) {
    if (hooks.step) hooks.step(reached);
  };
  // Besides the group, each thread may hold a stream being written and a finished file of
  // a job not yet counted against the limit.
  const std::size_t group_limit =
      hooks.group_files != 0 ? hooks.group_files : platform::ReplacementGroupLimit(2 * threads);
  TACommitGroup group;
  std::mutex lock;  // guards the slots, the streams and the counts below
  std::vector<Slot> slots(count);
  std::size_t next_report = 0;  // the first job not yet reported
  std::size_t done = 0;
  std::atomic<bool> stop{false};
  BatchResult result;
  auto clear_progress = [&] {
    if (settings.progress) err << "\r\033[K";
  };
  // Writes the reports of the settled jobs at the head of the order. The first failure no
  // later job could escape is shown as the stop, where its job stands; the jobs that ran
  // beside it are reported all the same, but such failures of theirs are not repeated.
  auto report_settled = [&] {
    while (next_report < count && slots[next_report].settled) {
      Slot& slot = slots[next_report];
      const std::string name = Quoted(names[next_report]);
      ++next_report;
      if (!slot.ran) continue;
      clear_progress();
      for (const std::string& warning : slot.report.warnings)
        err << "foot: " << warning << "\n";
      if (!slot.failures.empty()) {
        ++result.failed;
        for (const std::exception_ptr& failure : slot.failures) {
          if (!IsFatalFailure(failure)) {
            err << "foot: " << name << ": " << DescribeFailure(failure) << "\n";
          } else if (!result.stopped) {
            err << "foot: stopped at " << name << ": " << DescribeFailure(failure) << "\n";
            result.stopped = true;
          }
        }
        continue;
      }
      if (slot.report.skipped) ++result.skipped;
      if (!slot.report.out.empty()) out << name << ": " << slot.report.out << "\n";
    }
    out << std::flush;
  };
  // Commits the files of the jobs finished so far; their reports are then final. One
  // commit at a time, from taking its list to settling it: every file of a job in the list
  // was handed over before the job finished, so it is in this very group commit, and its
  // failure is recorded before the job is settled.
  std::mutex commit_lock;
  auto commit = [&] {
    std::lock_guard serial(commit_lock);
    std::vector<std::size_t> finished;
    {
      std::lock_guard guard(lock);
      for (std::size_t i = 0; i < count; ++i) {
        if (slots[i].finished && !slots[i].settled) finished.push_back(i);
      }
    }
    step(BatchStep::ListTaken);
    const std::vector<TACommitGroup::Failure> failures = group.Commit();
    step(BatchStep::Committed);
    {
      std::lock_guard guard(lock);
      for (const TACommitGroup::Failure& failure : failures) {
        slots[failure.tag].failures.push_back(failure.error);
        if (IsFatalFailure(failure.error)) stop = true;
      }
      for (const std::size_t i : finished)
        slots[i].settled = true;
      report_settled();
    }
    step(BatchStep::Settled);
  };
  platform::RunInParallel(count, threads, [&](std::size_t i) {
    JobReport report;
    std::exception_ptr failure;
    const bool run = !stop;
    if (run) {
      try {
        report = work(i, group);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    {
      std::lock_guard guard(lock);
      Slot& slot = slots[i];
      slot.finished = true;
      slot.ran = run;
      slot.report = std::move(report);
      // A commit running beside the job may have failed one of its files already.
      if (failure) slot.failures.insert(slot.failures.begin(), failure);
      // A job that did not run has no file waiting; any other, failed or not, may have
      // handed files over, and its report is final once a commit has taken it.
      if (!run) slot.settled = true;
      if (failure && IsFatalFailure(failure)) stop = true;
      ++done;
      report_settled();
      if (settings.progress && !result.stopped) {
        clear_progress();
        err << "[" << done << "/" << count << "] " << names[i] << std::flush;
      }
    }
    step(BatchStep::JobFinished);
    if (group.Pending() >= group_limit) commit();
  });
  commit();
  if (settings.progress) {
    clear_progress();
    err << std::flush;
  }
  result.outcomes.reserve(count);
  for (Slot& slot : slots) {
    JobOutcome& outcome = result.outcomes.emplace_back();
    outcome.state = !slot.ran                ? JobState::NotRun
                    : !slot.failures.empty() ? JobState::Failed
                    : slot.report.skipped    ? JobState::Skipped
                                             : JobState::Done;
    outcome.report = std::move(slot.report);
    for (const std::exception_ptr& failure : slot.failures)
      outcome.errors.push_back(DescribeFailure(failure));
  }
  return result;
}

}  // namespace foot::cli
