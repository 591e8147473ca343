// The object behind a CGImageRef, for the importers that make images and the
// front ends that draw them.
#pragma once

#include <Carbon/CGImage.h>

#include <memory>
#include <string>

#include "CFRuntime.h"
#include "imaging/ImagePixels.h"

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
