// Immutable blocks of bytes.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef const struct __CFData* CFDataRef;

CFTypeID CFDataGetTypeID();
// A copy of the bytes; null when it cannot be made.
CFDataRef CFDataCreate(CFAllocatorRef allocator, const UInt8* bytes, CFIndex length);
// 0 for a null or non-data reference.
CFIndex CFDataGetLength(CFDataRef data);
// The bytes, owned by the data object; null for a null or non-data reference.
const UInt8* CFDataGetBytePtr(CFDataRef data);
