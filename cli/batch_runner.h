// Runs many independent jobs on a few threads, reports each failure as it happens, and
// shows progress on a terminal.
#pragma once

#include <cstddef>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace foot::cli {

struct BatchSettings {
  unsigned jobs = 1;      // threads; at most one per item
  bool progress = false;  // a "[k/n] name" line, rewritten in place on Err
};

// Runs Work(i) for every item on up to Jobs threads. A job that throws is reported on
// Err as "foot: NAME: MESSAGE" and the others go on. The files the jobs write
// (TAReplaceFileStream) are committed together, in groups of at most
// platform::ReplacementGroupLimit files: a file whose commit fails is reported the same
// way under its job's name, and fails that job. Returns the number of jobs that failed.
std::size_t RunBatch(const std::vector<std::string>& names,
                     const std::function<void(std::size_t)>& work, const BatchSettings& settings,
                     std::ostream& err);

// The number of cores, at least 1.
unsigned CoreCount();

}  // namespace foot::cli
