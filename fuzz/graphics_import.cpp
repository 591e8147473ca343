// The graphics importers (JPEG and PNG), through the whole chain the updater
// uses: a file URL, a data reference, the importer chosen by the bytes, the
// image decoded whole and at 1/8. Every pixel of a decoded image is read, so a buffer smaller
// than its dimensions shows up under AddressSanitizer.
#include <Carbon/ImageCompression.h>

#include <cstddef>
#include <cstdint>

#include "CFURLInternal.h"
#include "Scratch.h"
#include "imaging/CGImageObject.h"

// Keeps the pixel reads from being optimized away.
volatile unsigned gPixelSum;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string path = FuzzScratchFolder() + "/Splash.jpg";
  FuzzWriteFile(path, std::string_view(reinterpret_cast<const char*>(data), size));
  CFURLRef url = host::URLCreateWithPOSIXPath(path.c_str(), false);
  if (url == nullptr) abort();
  Handle dataRef = nullptr;
  OSType dataRefType = 0;
  OSErr status = QTNewDataReferenceFromCFURL(url, 0, &dataRef, &dataRefType);
  CFRelease(url);
  if (status != noErr) abort();
  GraphicsImportComponent importer = nullptr;
  if (GetGraphicsImporterForDataRef(dataRef, dataRefType, &importer) == noErr) {
    CGImageRef image = nullptr;
    if (GraphicsImportCreateCGImage(importer, &image,
                                    kGraphicsImportCreateCGImageUsingCurrentSettings) == noErr &&
        image != nullptr) {
      // Pixels are decoded when first asked for, at each scale a front end
      // may draw; a picture whose data does not decode has none.
      unsigned sum = 0;
      for (unsigned scale : {1u, 8u}) {
        size_t width = 0, height = 0;
        const UInt8* rgba = imaging::ImageRGBAAtScale(image, scale, &width, &height);
        for (size_t i = 0; rgba != nullptr && i < width * height * 4; ++i) sum += rgba[i];
      }
      gPixelSum = sum;
    }
    CGImageRelease(image);
    CloseComponent(importer);
  }
  DisposeHandle(dataRef);
  return 0;
}
