// Images: the object behind CGImageRef, and its pixels decoded on first use.
#include <CoreFoundation/CFBase.h>

#include <cstdlib>

#include "CGImageObject.h"
#include "ImageDecoders.h"

CGImage::CGImage(std::shared_ptr<const ImageSource> imageSource, size_t imageWidth,
                 size_t imageHeight)
    : host::Object("CGImage"),
      source(std::move(imageSource)),
      width(imageWidth),
      height(imageHeight) {}

// Slots never decoded hold null, which free ignores. Pointers handed out by ImageRGBA and
// ImageRGBAAtScale point into these buffers, so they end with the image.
CGImage::~CGImage() {
  for (Pixels& pixels : scaled) std::free(pixels.rgba);
}

std::string CGImage::Describe() const {
  return "<CGImage " + std::to_string(width) + "x" + std::to_string(height) + ">";
}

CFTypeID CGImageGetTypeID() {
  static const CFTypeID sTypeID = host::TypeIDForName("CGImage");
  return sTypeID;
}

namespace {

CGImage* AsImage(CGImageRef image) {
  return host::Cast<CGImage>(image, CGImageGetTypeID());
}

// Gives the slot in CGImage::scaled, or -1 for a scale that has none. A new case here needs that
// array to grow with it.
int ScaleIndex(unsigned scale) {
  switch (scale) {
    case 1:
      return 0;
    case 2:
      return 1;
    case 4:
      return 2;
    case 8:
      return 3;
    default:
      return -1;
  }
}

// Each scale x scale block (smaller at the right and bottom edges) becomes
// one pixel: the mean colour weighted by opacity, and the mean opacity.
CGImage::Pixels Reduce(const CGImage::Pixels& whole, unsigned scale) {
  CGImage::Pixels out;
  // Rounding up keeps the partial block at the edge: 5 pixels at scale 2 give 3, the last made
  // from one column. So each block covers at least one pixel, and count is never zero below.
  out.width = (whole.width + scale - 1) / scale;
  out.height = (whole.height + scale - 1) / scale;
  out.rgba = static_cast<UInt8*>(std::malloc(out.width * out.height * 4));
  if (out.rgba == nullptr) return out;
  UInt8* to = out.rgba;
  for (size_t y = 0; y < out.height; ++y) {
    for (size_t x = 0; x < out.width; ++x, to += 4) {
      unsigned long colour[3] = {0, 0, 0}, alpha = 0, count = 0;
      for (size_t yy = y * scale; yy < whole.height && yy < (y + 1) * scale; ++yy) {
        const UInt8* from = whole.rgba + (yy * whole.width + x * scale) * 4;
        for (size_t xx = x * scale; xx < whole.width && xx < (x + 1) * scale; ++xx, from += 4) {
          // Weighting by opacity keeps the hidden colour of transparent pixels out of the mean.
          // Opaque red beside a fully transparent pixel sums to 65025 over an alpha of 255, so red
          // stays 255 while the mean opacity becomes 128.
          for (int c = 0; c < 3; ++c) colour[c] += static_cast<unsigned long>(from[c]) * from[3];
          alpha += from[3];
          ++count;
        }
      }
      for (int c = 0; c < 3; ++c)
        to[c] = alpha == 0 ? 0 : static_cast<UInt8>((colour[c] + alpha / 2) / alpha);
      to[3] = static_cast<UInt8>((alpha + count / 2) / count);
    }
  }
  return out;
}

// Returns the cached pixels for one scale, filling the slot on the first call; null for an
// unsupported scale or a failed decode. The image keeps ownership.
const CGImage::Pixels* Decoded(CGImage* image, unsigned scale) {
  int index = ScaleIndex(scale);
  if (index < 0) return nullptr;
  CGImage::Pixels& pixels = image->scaled[index];
  if (!pixels.tried) {
    // Set before the work, so a failure is remembered too and a corrupt picture is not decoded
    // again at each draw.
    pixels.tried = true;
    const ImageSource& source = *image->source;
    if (source.jpeg || scale == 1) {
      DecodedPixels decoded;
      OSStatus status = source.jpeg ? DecodeJpeg(source.Data(), source.Size(), &decoded, scale)
                                    : DecodePng(source.Data(), source.Size(), &decoded);
      // The pixels must have the size the header promised at this scale.
      bool fits = decoded.width == (image->width + scale - 1) / scale &&
                  decoded.height == (image->height + scale - 1) / scale;
      if (status == noErr && fits) {
        pixels = {decoded.rgba, decoded.width, decoded.height, true};
      } else {
        // Reached also when decoding worked but the size differs, so the buffer may be real and
        // has to be freed here.
        std::free(decoded.rgba);
      }
    } else if (const CGImage::Pixels* whole = Decoded(image, 1)) {
      pixels = Reduce(*whole, scale);
      // Reduce returns a fresh Pixels with tried false, even when its allocation fails, so the
      // assignment above cleared the mark.
      pixels.tried = true;
    }
  }
  return pixels.rgba == nullptr ? nullptr : &pixels;
}

}  // namespace

size_t CGImageGetWidth(CGImageRef image) {
  const CGImage* object = AsImage(image);
  return object == nullptr ? 0 : object->width;
}

size_t CGImageGetHeight(CGImageRef image) {
  const CGImage* object = AsImage(image);
  return object == nullptr ? 0 : object->height;
}

const UInt8* imaging::ImageRGBA(CGImageRef image) {
  size_t width = 0, height = 0;
  return ImageRGBAAtScale(image, 1, &width, &height);
}

// Both sizes are written before anything can fail, so they must not be null, and a null result
// comes with 0 by 0.
const UInt8* imaging::ImageRGBAAtScale(CGImageRef image, unsigned scale, size_t* width,
                                       size_t* height) {
  *width = *height = 0;
  CGImage* object = AsImage(image);
  const CGImage::Pixels* pixels = object == nullptr ? nullptr : Decoded(object, scale);
  if (pixels == nullptr) return nullptr;
  *width = pixels->width;
  *height = pixels->height;
  return pixels->rgba;
}

std::shared_ptr<const std::string> imaging::ImageData(CGImageRef image) {
  const CGImage* object = AsImage(image);
  if (object == nullptr || object->source == nullptr) return nullptr;
  // This pointer addresses the bytes but shares ownership of the whole ImageSource, so the data is
  // not copied and outlives the image if the caller keeps it.
  return std::shared_ptr<const std::string>(object->source, &object->source->bytes);
}

// Unlike CFRetain and CFRelease, these take null quietly.
CGImageRef CGImageRetain(CGImageRef image) {
  if (image != nullptr) CFRetain(image);
  return image;
}

void CGImageRelease(CGImageRef image) {
  if (image != nullptr) CFRelease(image);
}
