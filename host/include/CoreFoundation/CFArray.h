// Arrays, read-only: as property lists give them.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef const struct __CFArray* CFArrayRef;

CFTypeID CFArrayGetTypeID();
// 0 for a null or non-array reference.
CFIndex CFArrayGetCount(CFArrayRef array);
// The item, not retained; null when the index is out of range.
const void* CFArrayGetValueAtIndex(CFArrayRef array, CFIndex index);
