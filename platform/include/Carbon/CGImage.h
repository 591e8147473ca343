// Decoded images. A CGImageRef is a Core Foundation object: CFRetain and
// CFRelease apply.
#pragma once

#include <CoreFoundation/CFBase.h>

typedef struct CGImage* CGImageRef;

CFTypeID CGImageGetTypeID();
size_t CGImageGetWidth(CGImageRef image);
size_t CGImageGetHeight(CGImageRef image);
CGImageRef CGImageRetain(CGImageRef image);
void CGImageRelease(CGImageRef image);
