// What an importer learns of a picture before any pixel is decoded: its size,
// and whether the file is whole (every chunk or segment where its lengths
// say, the end marker present). Decoding waits until a front end draws it.
#pragma once

#include <Carbon/ImageCompression.h>

#include <cstddef>

// noErr with the picture's size, or codecBadDataErr for a file that is cut
// short, malformed in its structure, or over the limits of ImageLimits.h.
OSStatus ReadJpegHeader(const UInt8* data, size_t size, size_t* width, size_t* height);
OSStatus ReadPngHeader(const UInt8* data, size_t size, size_t* width, size_t* height);
