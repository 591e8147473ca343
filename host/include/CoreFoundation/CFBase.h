// Reference-counted objects: the base of every Core Foundation type.
#pragma once

#include <MacTypes.h>

typedef long CFIndex;
typedef unsigned long CFTypeID;
typedef unsigned long CFOptionFlags;
typedef const void* CFTypeRef;
typedef const struct __CFAllocator* CFAllocatorRef;
typedef const struct __CFDictionary* CFDictionaryRef;

struct CFRange {
  CFIndex location;
  CFIndex length;
};

extern const CFAllocatorRef kCFAllocatorDefault;

// Create and Copy results belong to the caller, who releases them once.
CFTypeRef CFRetain(CFTypeRef object);
void CFRelease(CFTypeRef object);
CFIndex CFGetRetainCount(CFTypeRef object);
CFTypeID CFGetTypeID(CFTypeRef object);
