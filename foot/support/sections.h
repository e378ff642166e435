// The three library-wide critical sections, always entered in this order:
// ReportSection, LockListSection, ThreadListSection.
#pragma once

#include "foot/platform/critical_section.h"

namespace foot {

// Serialises log writes; held by ReportFailure for its whole run.
extern platform::CriticalSection ReportSection;
// Guard the thread registry's lock list and thread list.
extern platform::CriticalSection LockListSection;
extern platform::CriticalSection ThreadListSection;

}  // namespace foot
