// Pictures made in the tests, encoded with libjpeg and libpng, and the whole
// import chain (URL, data reference, importer, image) run over a file; shared
// by the imaging and the hardening tests.
#pragma once

#include <Carbon/ImageCompression.h>

#include <cstdint>
#include <string>
#include <vector>

namespace images {

using Bytes = std::vector<uint8_t>;

struct Rgba {
  uint8_t r, g, b, a;
};

// width x height, the left half `left`, the right half `right`.
struct TwoTone {
  int width;
  int height;
  Rgba left;
  Rgba right;
  Rgba At(int x, int y) const { return x < width / 2 ? left : right; }
};

enum class JpegKind {
  Baseline,
  Progressive,
  Grayscale,
  AdobeCmyk,
  OneScanPerCoefficient,
  ArithmeticProgressive
};
Bytes EncodeJpeg(const TwoTone& picture, JpegKind kind);

// colorType and bitDepth as libpng names them; a palette holds the two tones
// (with their alpha as tRNS), a grey image with `grayTransparent` >= 0 marks
// that grey transparent.
struct PngForm {
  int colorType;
  int bitDepth;
  bool interlaced = false;
  int grayTransparent = -1;
};
Bytes EncodePng(const TwoTone& picture, const PngForm& form);

// The same image claiming other dimensions in its header.
Bytes WithJpegSize(Bytes jpeg, uint16_t width, uint16_t height);
Bytes WithPngSize(Bytes png, uint32_t width, uint32_t height);
// The PNG with one more chunk, of that type and data, right after its header.
Bytes WithPngChunk(Bytes png, const char* type, const Bytes& data);
// The JPEG with a comment of `bytes` bytes (at most 65533) right after its
// start marker: the same picture in a larger file.
Bytes WithJpegComment(Bytes jpeg, size_t bytes);

// A committed input of a fuzz target (fuzz/corpus/TARGET/NAME), empty when
// it cannot be read. Among them are the inputs that once made a target fail.
Bytes FuzzSeed(const std::string& target, const std::string& name);

// A fresh folder under the system's temporary folder, removed with its files.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  std::string Write(const std::string& name, const Bytes& bytes) const;
  const std::string& path() const { return mPath; }

 private:
  std::string mPath;
};

// The first status other than noErr along the chain, and the image when all
// went well; everything but the image is released again.
struct ImportResult {
  OSStatus status = noErr;
  CGImageRef image = nullptr;
};
ImportResult ImportFile(const std::string& path);

Rgba PixelAt(CGImageRef image, size_t x, size_t y);

}  // namespace images
