// The decoders behind the graphics importers: compressed bytes in memory to
// 8-bit RGBA pixels.
#pragma once

#include <Carbon/ImageCompression.h>

#include <cstddef>

struct DecodedPixels {
  // malloc'd, width * height * 4 bytes; the caller frees it.
  UInt8* rgba = nullptr;
  size_t width = 0;
  size_t height = 0;
};

// noErr and the pixels, or codecBadDataErr (corrupt, truncated, over the
// limits of ImageLimits.h) or memFullErr, with nothing allocated.
// A JPEG can be decoded at 1/scale of its size in each direction (scale 1,
// 2, 4 or 8; the size rounded up), by libjpeg's own scaling.
OSStatus DecodeJpeg(const UInt8* data, size_t size, DecodedPixels* out, unsigned scale = 1);
OSStatus DecodePng(const UInt8* data, size_t size, DecodedPixels* out);

bool LooksLikeJpeg(const UInt8* data, size_t size);
bool LooksLikePng(const UInt8* data, size_t size);
