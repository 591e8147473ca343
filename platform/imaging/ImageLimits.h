// Bounds on what the graphics importers take, so that a hostile or broken
// file costs an error status, never a huge allocation.
#pragma once

#include <cstddef>

// Files larger than this are not read at all.
inline constexpr size_t kMaxImageFileBytes = 32u << 20;
// Images wider or taller than this, or with more pixels in all, are refused
// as soon as their header is read, before any pixel is decoded.
inline constexpr size_t kMaxImageSide = 16384;
inline constexpr size_t kMaxImagePixels = 40'000'000;
// Working memory libjpeg may use beside the output (progressive images keep
// all coefficients); and the number of scans a progressive JPEG may have.
inline constexpr long kMaxJpegWorkingBytes = 256l << 20;
inline constexpr int kMaxJpegScans = 100;
// Largest chunk libpng may read into memory or inflate; ancillary chunks but
// tRNS are skipped unread whatever their size.
inline constexpr size_t kMaxPngChunkBytes = 8u << 20;

inline bool ImageSizeAllowed(size_t width, size_t height) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels;
}
