// A console reporter that also keeps each benchmark's mean real time, so that a program
// can print its ratio table after the run.
#pragma once

#include <benchmark/benchmark.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

namespace foot::bench {

class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type == Run::RT_Iteration && !run.error_occurred) {
        auto& sum = sums_[run.run_name.function_name];
        sum.first += run.GetAdjustedRealTime();
        sum.second += 1;
      }
    }
  }
  // Mean real time over the repetitions, in the benchmark's unit; 0 when it did not run.
  double Mean(const std::string& name) const {
    const auto it = sums_.find(name);
    return it == sums_.end() || it->second.second == 0 ? 0 : it->second.first / it->second.second;
  }

 private:
  std::map<std::string, std::pair<double, int>> sums_;
};

}  // namespace foot::bench
