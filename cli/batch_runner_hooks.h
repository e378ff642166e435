// How RunBatch bounds its commit groups, and what it lets its tests see and change: the
// steps of its work as they happen, and those bounds. The program leaves them as they are.
#pragma once

#include <chrono>
#include <cstddef>
#include <functional>

namespace foot::cli {

// A batch's commit group is committed once the first job finished since the last commit
// has waited GroupWait, so that a batch stopped or killed keeps what finished a second
// before; or once it holds as many files as the descriptor limit lets wait
// (platform::ReplacementGroupLimit, at most 512). Smaller groups cost more than they
// keep: each commit waits for the disk and flushes the folder, and groups of 64 made a
// batch of 1000 small sprites 8 to 25 % slower (256: 2 to 13 %).
inline constexpr std::chrono::milliseconds GroupWait{1000};

enum class BatchStep {
  JobFinished,  // a job's report and failure are recorded (and the batch stopped if it must)
  ListTaken,    // a commit has taken the finished jobs it settles; its group's commit is next
  Committed,    // the group's commit has returned; its failures are recorded next
  Settled,      // the commit's jobs are settled and what could be reported is
};

struct BatchHooks {
  // Called at each step, on the thread that makes it, outside the batch's lock.
  std::function<void(BatchStep)> step;
  // When not 0, the files a group holds before it is committed (the descriptor limit's
  // count when lower).
  std::size_t group_files = 0;
  // How long the first job finished since the last commit waits for the group.
  std::chrono::milliseconds group_wait = GroupWait;
};

// The hooks RunBatch reads when it starts; only tests set them.
BatchHooks& TestHooks();

}  // namespace foot::cli
