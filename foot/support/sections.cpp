#include "foot/support/sections.h"

namespace foot {

// Built before any code of the library runs, so they are ready for the first error.
platform::CriticalSection ReportSection;
platform::CriticalSection LockListSection;
platform::CriticalSection ThreadListSection;

}  // namespace foot
