// Independent steps run on a few threads.
#pragma once

#include <cstddef>
#include <functional>

namespace foot::platform {

// Runs Step(i) for every i below Count on up to Threads threads, the calling one among
// them, and returns when all are done. Fewer threads run when the system makes no more.
void RunInParallel(std::size_t count, std::size_t threads,
                   const std::function<void(std::size_t)>& step);

}  // namespace foot::platform
