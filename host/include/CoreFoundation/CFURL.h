// File URLs for POSIX paths.
#pragma once

#include <CoreFoundation/CFString.h>

typedef const struct __CFURL* CFURLRef;
typedef CFIndex CFURLPathStyle;

enum { kCFURLPOSIXPathStyle = 0 };

CFTypeID CFURLGetTypeID();

// Null when the path is empty or not absolute after resolving against the
// current directory.
CFURLRef CFURLCreateWithFileSystemPath(CFAllocatorRef allocator, CFStringRef filePath,
                                       CFURLPathStyle pathStyle, Boolean isDirectory);
// The absolute path, without a trailing '/' (but for the root itself).
CFStringRef CFURLCopyFileSystemPath(CFURLRef url, CFURLPathStyle pathStyle);
Boolean CFURLHasDirectoryPath(CFURLRef url);
