// Seams of the host's file calls, for the library's tests: the system calls behind every
// open's lock and every read, which a test may replace to play a file system without
// locks, a read cut short or a failing disk.
#pragma once

#include <sys/types.h>

#include <cstddef>

namespace foot::platform {

using FlockCall = int (*)(int fd, int operation);
using ReadCall = ssize_t (*)(int fd, void* buffer, std::size_t count);

// Replaces the call; null puts the system's own back.
void SetFlockCall(FlockCall call);
void SetReadCall(ReadCall call);

// Lets the next open that goes on without a lock call the no-lock notice again, as if
// the process had just started.
void ResetNoLockNotice();

}  // namespace foot::platform
