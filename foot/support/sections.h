// The three library-wide critical sections, always entered in this order:
// ReportSection, LockListSection, ThreadListSection.
//
// Thread safety: the sections are re-entrant locks for any thread; a thread that enters
// more than one enters them in the order above.
#pragma once

#include "foot/platform/win32/critical_section.h"

namespace foot {

// Serialises log writes; held by ReportFailure for its whole run.
extern platform::CriticalSection ReportSection;
// Guards the thread registry's lock list.
extern platform::CriticalSection LockListSection;
// Guards the thread registry's thread list and every bookkeeping text.
extern platform::CriticalSection ThreadListSection;

}  // namespace foot
