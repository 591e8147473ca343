// Property lists made from bytes already in memory (XML or binary), for a
// caller that has read and checked the bytes itself.
#pragma once

#include <CoreFoundation/CFBase.h>
#include <CoreFoundation/CFData.h>

typedef CFTypeRef CFPropertyListRef;
typedef CFIndex CFPropertyListFormat;
typedef struct __CFError* CFErrorRef;

enum { kCFPropertyListImmutable = 0 };
enum { kCFPropertyListXMLFormat_v1_0 = 100, kCFPropertyListBinaryFormat_v1_0 = 200 };

// The list's root object, which the caller releases; null when the bytes are
// no property list or break the limits every property list is read with.
// `format`, when given, is set to the form the bytes were in; `error`, when
// given, is set to null (this layer reports no error objects).
CFPropertyListRef CFPropertyListCreateWithData(CFAllocatorRef allocator, CFDataRef data,
                                               CFOptionFlags options, CFPropertyListFormat* format,
                                               CFErrorRef* error);
