// An image's pixels, as a front end draws them.
#pragma once

#include <Carbon/CGImage.h>

#include <cstddef>
#include <memory>
#include <string>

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

// The compressed data the image was made from, shared by the images made
// from it, so that a front end can know a picture it drew before (two reads
// of one file give equal data). Null for an image that is not one.
std::shared_ptr<const std::string> ImageData(CGImageRef image);

}  // namespace imaging
