// The object behind a CGImageRef, for the importers that make images.
#pragma once

#include <Carbon/CGImage.h>

#include "CFRuntime.h"

struct CGImage : __CFObject {
  // Takes the malloc'd pixels (width * height * 4 bytes of RGBA).
  CGImage(UInt8* rgba, size_t width, size_t height);
  ~CGImage() override;
  std::string Describe() const override;

  UInt8* rgba;
  size_t width;
  size_t height;
};
