#pragma once
// Marks a scope whose allocations belong to the GL driver. Mesa keeps some of them past its own
// unloading, and LeakSanitizer would report those as ours; other builds compile this to nothing.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#define SB_DRIVER_ALLOCATIONS ::__lsan::ScopedDisabler driverAllocations
#else
#define SB_DRIVER_ALLOCATIONS
#endif
