// Dictionaries keyed by strings, read-only: as property lists give them.
#pragma once

#include <CoreFoundation/CFBase.h>

CFTypeID CFDictionaryGetTypeID();
// The value of a string key, not retained; null when absent, or when either
// reference is of another type.
const void* CFDictionaryGetValue(CFDictionaryRef dictionary, const void* key);
