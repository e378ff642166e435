// The failure report's section on locks and threads, made when a thread registry exists.
#pragma once

#include <cstdint>
#include <string>

namespace foot {

class TAThreadManager;

// The section that follows the report's six opening lines: the reporting thread, every
// lock with its holder and count, then the main thread and every registered thread with
// the locks it holds and its bookkeeping. Sets ReportFatal when a lock is held while at
// least one thread record exists. Called inside LockListSection and ThreadListSection;
// reads each lock's Owner and Count without taking the lock.
std::string RegistryReportSection(TAThreadManager& registry, uint32_t reporting_thread);

}  // namespace foot
