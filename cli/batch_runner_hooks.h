// What RunBatch lets its tests see and change: the steps of its work, as they happen, and
// the size of a commit group. The program leaves them as they are.
#pragma once

#include <cstddef>
#include <functional>

namespace foot::cli {

enum class BatchStep {
  JobFinished,  // a job's report and failure are recorded (and the batch stopped if it must)
  ListTaken,    // a commit has taken the finished jobs it settles; its group's commit is next
  Committed,    // the group's commit has returned; its failures are recorded next
  Settled,      // the commit's jobs are settled and what could be reported is
};

struct BatchHooks {
  // Called at each step, on the thread that makes it, outside the batch's lock.
  std::function<void(BatchStep)> step;
  // When not 0, the files a group waits for (instead of the descriptor limit's count).
  std::size_t group_files = 0;
};

// The hooks RunBatch reads when it starts; only tests set them.
BatchHooks& TestHooks();

}  // namespace foot::cli
