// The object behind a CGImageRef, for the importers that make images.
#pragma once

#include <Carbon/CGImage.h>

#include "CFRuntime.h"

struct CGImage : host::Object {
  // Takes the malloc'd pixels (width * height * 4 bytes of RGBA).
  CGImage(UInt8* rgba, size_t width, size_t height);
  ~CGImage() override;
  std::string Describe() const override;

  UInt8* rgba;
  size_t width;
  size_t height;
};

namespace imaging {

// Pixels as 8-bit RGBA, row after row, width * 4 bytes a row; valid while
// the image lives. For the front ends that draw it.
const UInt8* ImageRGBA(CGImageRef image);

}  // namespace imaging
