// The object behind a CGImageRef, for the importers that make images and the
// front ends that draw them.
#pragma once

#include <Carbon/CGImage.h>

#include <memory>
#include <string>

#include "CFRuntime.h"

// The compressed picture an importer read, shared by the images it makes.
struct ImageSource {
  std::string bytes;  // the file as read
  bool jpeg = false;  // else PNG

  const UInt8* Data() const { return reinterpret_cast<const UInt8*>(bytes.data()); }
  size_t Size() const { return bytes.size(); }
};

// An image holds its source and the size its header gives; pixels are
// decoded when a front end first asks for them, at the scale it asks for.
struct CGImage : host::Object {
  CGImage(std::shared_ptr<const ImageSource> source, size_t width, size_t height);
  ~CGImage() override;
  std::string Describe() const override;

  struct Pixels {
    UInt8* rgba = nullptr;  // malloc'd
    size_t width = 0;
    size_t height = 0;
    bool tried = false;
  };

  std::shared_ptr<const ImageSource> source;
  size_t width;
  size_t height;
  Pixels scaled[4];  // at 1/1, 1/2, 1/4 and 1/8
};

namespace imaging {

// Pixels as 8-bit RGBA, row after row, width * 4 bytes a row, decoded on
// first use and valid while the image lives. Null when the picture does not
// decode (its compressed data is corrupt) or memory ran out.
const UInt8* ImageRGBA(CGImageRef image);

// The same at 1/scale of the image's size in each direction, rounded up
// (scale 1, 2, 4 or 8; null for any other), with that size in width and
// height. A JPEG is decoded straight at that size, for a fraction of the work
// of a whole one; other pictures are decoded whole and averaged down.
const UInt8* ImageRGBAAtScale(CGImageRef image, unsigned scale, size_t* width, size_t* height);

}  // namespace imaging
