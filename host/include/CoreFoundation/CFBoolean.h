// The two Boolean objects.
#pragma once

#include <CoreFoundation/CFBase.h>

// Lets callers recognise a Boolean object by type ID and read its value.
typedef const struct __CFBoolean* CFBooleanRef;

extern const CFBooleanRef kCFBooleanTrue;
extern const CFBooleanRef kCFBooleanFalse;

CFTypeID CFBooleanGetTypeID();
Boolean CFBooleanGetValue(CFBooleanRef boolean);
