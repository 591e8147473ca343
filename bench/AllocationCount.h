// Counts every heap allocation the process makes: the global operator new is
// replaced and malloc, calloc and realloc are interposed (glibc's own entry
// points do the work), so allocations inside C libraries count too.
#pragma once

// Allocations so far, on every thread.
long AllocationCount();
