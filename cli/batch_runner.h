// Runs many independent jobs on a few threads, reports what each gave in the order of the
// jobs, whatever finished first, and shows progress on a terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace foot {
class TACommitGroup;
}  // namespace foot

namespace foot::cli {

struct BatchSettings {
  unsigned jobs = 1;      // threads; at most one per item
  bool progress = false;  // a "[k/n] name" line, rewritten in place on Err
};

// What a job has to say besides a failure.
struct JobReport {
  std::vector<std::string> warnings;  // lines for standard error, without "foot: "
  std::string out;                    // a line for standard output (without its name)
  bool skipped = false;               // nothing had to be done
};

// What became of one job.
enum class JobState {
  NotRun,   // never started: the batch had stopped
  Done,     // ran, and every file it handed over is in place
  Skipped,  // ran and had nothing to do (JobReport::skipped)
  Failed,   // failed itself, or a file it handed over could not be committed
};
struct JobOutcome {
  JobState state = JobState::NotRun;
  JobReport report;  // what the job returned (warnings, out line, skipped)
  // The DescribeFailure text of each failure: the job's own, then its files' commits.
  std::vector<std::string> errors;
};

// What a batch came to.
struct BatchResult {
  std::size_t failed = 0;
  std::size_t skipped = 0;
  bool stopped = false;              // a failure no later job could escape ended the batch
  std::vector<JobOutcome> outcomes;  // one per job, in the order of the jobs
};

// Runs Work(i, Group) for every item on up to Jobs threads. Each job's warnings and failure
// go to Err ("foot: "NAME": MESSAGE") and its line to Out ("NAME": LINE), in the order of
// the items. The files a job hands to Group under its index i (WriteOptions::commit_group
// and commit_tag, or TAReplaceFileStream::HandOver) are committed together, by a thread of
// the batch's own while the jobs go on: once the first job finished since the last commit
// has waited about a second, or once the group holds as many files as the descriptor
// limit lets wait (platform::ReplacementGroupLimit). A job is reported once a commit has
// taken its files; a file whose commit fails is reported the same way under its job's
// name, and fails that job. A file a job commits itself is in place when its Commit
// returns. A failure that every later job would meet too (the output folder not writable,
// the disk full: IsFatalFailure) stops the batch: no job starts after it. It is reported
// where its job stands, as "foot: stopped at "NAME": MESSAGE"; the jobs already running
// end and are reported as any other (their warnings, and their lines when what they made
// is in place), but such failures of theirs are not repeated.
BatchResult RunBatch(const std::vector<std::string>& names,
                     const std::function<JobReport(std::size_t, TACommitGroup&)>& work,
                     const BatchSettings& settings, std::ostream& out, std::ostream& err);

// True for a failure to write that no other file in the same place could escape: no
// permission, a read-only file system, no space, a quota reached.
bool IsFatalFailure(const std::exception_ptr& failure);

// The number of cores, at least 1.
unsigned CoreCount();

}  // namespace foot::cli
