// Images: the object behind CGImageRef and its pixels.
#include <CoreFoundation/CFBase.h>

#include <cstdlib>

#include "CGImageObject.h"

CGImage::CGImage(UInt8* rgba, size_t width, size_t height)
    : host::Object("CGImage"), rgba(rgba), width(width), height(height) {}

CGImage::~CGImage() {
  std::free(rgba);
}

std::string CGImage::Describe() const {
  return "<CGImage " + std::to_string(width) + "x" + std::to_string(height) + ">";
}

CFTypeID CGImageGetTypeID() {
  static const CFTypeID sTypeID = host::TypeIDForName("CGImage");
  return sTypeID;
}

static const CGImage* AsImage(CGImageRef image) {
  return host::Cast<CGImage>(image, CGImageGetTypeID());
}

size_t CGImageGetWidth(CGImageRef image) {
  const CGImage* object = AsImage(image);
  return object == nullptr ? 0 : object->width;
}

size_t CGImageGetHeight(CGImageRef image) {
  const CGImage* object = AsImage(image);
  return object == nullptr ? 0 : object->height;
}

const UInt8* imaging::ImageRGBA(CGImageRef image) {
  const CGImage* object = AsImage(image);
  return object == nullptr ? nullptr : object->rgba;
}

// Unlike CFRetain and CFRelease, these take null quietly.
CGImageRef CGImageRetain(CGImageRef image) {
  if (image != nullptr) CFRetain(image);
  return image;
}

void CGImageRelease(CGImageRef image) {
  if (image != nullptr) CFRelease(image);
}
