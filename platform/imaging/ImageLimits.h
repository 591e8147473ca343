// Bounds on what the graphics importers take, so that a hostile or broken
// file costs an error status, never a huge allocation.
#pragma once

#include <cstddef>

// Files larger than this are not read at all.
inline constexpr size_t kMaxImageFileBytes = 32u << 20;
// Images wider or taller than this, or with more pixels in all, are refused
// as soon as their header is read, before any pixel is decoded; so are those
// that claim more pixels than their file's size can code (below).
inline constexpr size_t kMaxImageSide = 16384;
inline constexpr size_t kMaxImagePixels = 40'000'000;
// Working memory libjpeg may use beside the output (progressive images keep
// all coefficients); and the number of scans a progressive JPEG may have.
inline constexpr long kMaxJpegWorkingBytes = 256l << 20;
inline constexpr int kMaxJpegScans = 100;
// Largest chunk libpng may read into memory or inflate; ancillary chunks but
// tRNS are skipped unread whatever their size.
inline constexpr size_t kMaxPngChunkBytes = 8u << 20;

// The most pixels one byte of a file may stand for. The densest a PNG codes is
// about 8,300 (a one-bit image of a single tone: 8 pixels a byte, deflated
// 1032 to 1), a Huffman-coded JPEG about 500; an arithmetic-coded JPEG can
// stand for any size in a few hundred bytes, as its decoder supplies zeros
// where the data ends before the next marker, without a warning. Decoding
// costs time for every pixel, so a file may not claim more than this.
inline constexpr size_t kMaxPixelsPerFileByte = 16384;

inline bool ImageSizeAllowed(size_t width, size_t height, size_t fileBytes) {
  return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
         width * height <= kMaxImagePixels && width * height / kMaxPixelsPerFileByte < fileBytes;
}
