#include "batch_runner.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <system_error>
#include <thread>

#include "batch_runner_hooks.h"
#include "cli_error.h"
#include "foot/platform/files/parallel_runs.h"
#include "foot/platform/files/replacement_group.h"
#include "foot/platform/win32/file_handle.h"
#include "foot/support/commit_group.h"
#include "foot/support/exception.h"
#include "foot/support/replace_file_stream.h"
#include "json_text.h"

namespace foot::cli {

namespace {

using Clock = std::chrono::steady_clock;

// One job's state, guarded by the batch's lock.
struct Slot {
  bool finished = false;  // the job has run (or was passed over after a stop)
  bool settled = false;   // and its files have been committed: its report is final
  bool ran = false;
  JobReport report;
  std::vector<std::exception_ptr> failures;  // the job's own, then its files' commits
};

// A job's name as its lines give it: quoted and escaped as in JSON, so that a quote or a
// line break in a file name cannot break a line that a script reads.
std::string Quoted(const std::string& name) {
  return JsonString(name);
}

// Calls a function when the scope ends, however it ends.
template <typename Function>
class AtScopeEnd {
 public:
  explicit AtScopeEnd(Function function) : function_(std::move(function)) {}
  ~AtScopeEnd() { function_(); }
  AtScopeEnd(const AtScopeEnd&) = delete;
  AtScopeEnd& operator=(const AtScopeEnd&) = delete;

 private:
  Function function_;
};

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
  // a job not yet counted against the limit. A thread that finds this many files waiting
  // commits them before its next job.
  const std::size_t file_limit = platform::ReplacementGroupLimit(2 * threads);
  const std::size_t group_files =
      hooks.group_files != 0 ? std::min(file_limit, hooks.group_files) : file_limit;
  const std::chrono::milliseconds group_wait = hooks.group_wait;
  TACommitGroup group;
  std::mutex lock;  // guards the slots, the streams and the counts below
  std::vector<Slot> slots(count);
  std::size_t next_report = 0;  // the first job not yet reported
  std::size_t done = 0;
  std::vector<std::size_t> waiting;  // the jobs that ran and that no commit has taken yet
  Clock::time_point waiting_since;   // when the first of them finished
  bool jobs_over = false;            // every job has finished or been passed over
  bool committer_on = false;         // a thread of its own commits what is due
  std::condition_variable wake;      // for the committer: the group may be due, or all is over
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
  // Whether the group is to be committed now: it is full, or a finished job has waited
  // long enough. Under the lock.
  auto due = [&] {
    return group.Pending() >= group_files ||
           (!waiting.empty() && Clock::now() - waiting_since >= group_wait);
  };
  // Commits the files of the jobs finished so far, when Wanted (asked under the lock once
  // no other commit runs) still wants it; their reports are then final. One commit at a
  // time, from taking its list to settling it: every file of a job in the list was handed
  // over before the job finished, so it is in this very group commit, and its failure is
  // recorded before the job is settled.
  std::mutex commit_lock;
  auto commit = [&](const auto& wanted) {
    std::lock_guard serial(commit_lock);
    std::vector<std::size_t> finished;
    {
      std::lock_guard guard(lock);
      if (!wanted()) return;
      finished.swap(waiting);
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
  // The committer commits the group whenever it is due, until every job has finished; the
  // jobs go on meanwhile. Without it (no thread to be had, or its commit failed), each
  // job's thread commits what is due once its job has finished.
  std::exception_ptr commit_failure;  // what ended the committer (out of memory)
  auto commit_when_due = [&] {
    std::unique_lock guard(lock);
    while (!jobs_over) {
      if (due()) {
        guard.unlock();
        try {
          commit(due);
        } catch (...) {
          guard.lock();
          commit_failure = std::current_exception();
          committer_on = false;
          return;
        }
        guard.lock();
      } else if (!waiting.empty()) {
        wake.wait_until(guard, waiting_since + group_wait);
      } else {
        wake.wait(guard);
      }
    }
  };
  std::thread committer;
  try {
    committer_on = true;
    committer = std::thread(commit_when_due);
  } catch (const std::system_error&) {
    committer_on = false;
  }
  auto end_committer = [&] {
    {
      std::lock_guard guard(lock);
      jobs_over = true;
    }
    wake.notify_one();
    if (committer.joinable()) committer.join();
  };
  const AtScopeEnd committer_ended(end_committer);
  platform::RunInParallel(count, threads, [&](std::size_t i) {
    JobReport report;
    std::exception_ptr failure;
    // A stop by signal that the program defers begins no more jobs either.
    const bool run = !stop && StopRequested() == 0;
    if (run) {
      try {
        report = work(i, group);
      } catch (...) {
        failure = std::current_exception();
      }
    }
    bool wake_committer = false;
    bool commit_now = false;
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
      if (run) {
        if (waiting.empty()) waiting_since = Clock::now();
        waiting.push_back(i);
      } else {
        slot.settled = true;
      }
      if (failure && IsFatalFailure(failure)) stop = true;
      ++done;
      report_settled();
      if (settings.progress && !result.stopped) {
        clear_progress();
        err << "[" << done << "/" << count << "] " << names[i] << std::flush;
      }
      // The committer learns of the first job waiting (its wait is bounded from then on)
      // and of a full group.
      const std::size_t pending = group.Pending();
      wake_committer = waiting.size() == 1 || pending >= group_files;
      commit_now = pending >= file_limit || (!committer_on && due());
    }
    if (wake_committer) wake.notify_one();
    step(BatchStep::JobFinished);
    if (commit_now)
      commit([&] { return group.Pending() >= file_limit || (!committer_on && due()); });
  });
  end_committer();
  commit([] { return true; });
  if (commit_failure) std::rethrow_exception(commit_failure);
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
