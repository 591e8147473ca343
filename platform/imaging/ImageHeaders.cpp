// Reading a picture's size and checking its structure without decoding it:
// a walk over a JPEG's markers and over a PNG's chunks. What the walk lets
// through is what the decoders would take as far as lengths, order, limits
// and the end marker go; bad compressed data is found only when decoded.
#include "ImageHeaders.h"

#include <zlib.h>

#include <cstring>

#include "ImageLimits.h"

namespace {

unsigned Big16(const UInt8* p) {
  return static_cast<unsigned>(p[0]) << 8 | p[1];
}

UInt32 Big32(const UInt8* p) {
  return static_cast<UInt32>(p[0]) << 24 | static_cast<UInt32>(p[1]) << 16 |
         static_cast<UInt32>(p[2]) << 8 | p[3];
}

// The frame markers libjpeg decodes: baseline, extended, progressive, and
// the arithmetic-coded forms of the last two.
bool IsDecodableFrame(UInt8 marker) {
  return marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
}

bool IsOtherFrame(UInt8 marker) {
  return marker >= 0xC3 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

// A frame header: 8-bit samples, a size within the limits, one, three or
// four components with sampling factors of 1 to 4.
bool ReadFrame(const UInt8* segment, unsigned length, size_t fileBytes, size_t* width,
               size_t* height) {
  if (length < 8) return false;
  unsigned components = segment[7];
  if (segment[2] != 8 || length != 8 + 3 * components) return false;
  if (components != 1 && components != 3 && components != 4) return false;
  for (unsigned c = 0; c < components; ++c) {
    unsigned sampling = segment[8 + 3 * c + 1];
    unsigned h = sampling >> 4, v = sampling & 0x0F;
    if (h < 1 || h > 4 || v < 1 || v > 4) return false;
  }
  *height = Big16(segment + 3);
  *width = Big16(segment + 5);
  return ImageSizeAllowed(*width, *height, fileBytes);
}

// From just past a scan's header to the marker that ends its coded data;
// size when the data runs to the end of the file.
size_t SkipCodedData(const UInt8* data, size_t size, size_t at) {
  while (at < size) {
    const void* found = std::memchr(data + at, 0xFF, size - at);
    if (found == nullptr) return size;
    at = static_cast<size_t>(static_cast<const UInt8*>(found) - data);
    if (at + 1 >= size) return size;
    UInt8 next = data[at + 1];
    // A stuffed zero or a restart marker belongs to the data.
    if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
      at += 2;
      continue;
    }
    return at;
  }
  return size;
}

}  // namespace

OSStatus ReadJpegHeader(const UInt8* data, size_t size, size_t* width, size_t* height) {
  if (size < 4 || data[0] != 0xFF || data[1] != 0xD8) return codecBadDataErr;
  bool framed = false;
  int scans = 0;
  size_t at = 2;
  for (;;) {
    // Each marker is 0xFF and its code; more 0xFF before the code are fill.
    if (at >= size || data[at] != 0xFF) return codecBadDataErr;
    while (at < size && data[at] == 0xFF) ++at;
    if (at >= size) return codecBadDataErr;
    UInt8 marker = data[at++];
    if (marker == 0xD9) return framed && scans > 0 ? noErr : codecBadDataErr;
    if (marker == 0xD8 || marker == 0x00) return codecBadDataErr;
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7)) continue;  // no length
    if (size - at < 2) return codecBadDataErr;
    unsigned length = Big16(data + at);
    if (length < 2 || length > size - at) return codecBadDataErr;
    const UInt8* segment = data + at;
    at += length;
    if (IsDecodableFrame(marker)) {
      if (framed || !ReadFrame(segment, length, size, width, height)) return codecBadDataErr;
      framed = true;
    } else if (IsOtherFrame(marker)) {
      return codecBadDataErr;
    } else if (marker == 0xDA) {
      if (!framed || length < 3) return codecBadDataErr;
      unsigned components = segment[2];
      if (components < 1 || components > 4 || length != 6 + 2 * components) return codecBadDataErr;
      // The decoder gives up on a file with more scans than this.
      if (++scans > kMaxJpegScans) return codecBadDataErr;
      at = SkipCodedData(data, size, at);
    }
  }
}

namespace {

constexpr UInt8 kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool ChunkIs(const UInt8* type, const char* name) {
  return std::memcmp(type, name, 4) == 0;
}

// The header's depth and colour type go together as the format allows.
bool ValidDepth(unsigned depth, unsigned colourType) {
  switch (colourType) {
    case 0:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
    case 3:
      return depth == 1 || depth == 2 || depth == 4 || depth == 8;
    case 2:
    case 4:
    case 6:
      return depth == 8 || depth == 16;
    default:
      return false;
  }
}

}  // namespace

OSStatus ReadPngHeader(const UInt8* data, size_t size, size_t* width, size_t* height) {
  if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
    return codecBadDataErr;
  size_t at = sizeof kPngSignature;
  bool palette = false, pixels = false;
  unsigned colourType = 0;
  for (int index = 0;; ++index) {
    if (size - at < 12) return codecBadDataErr;
    UInt32 length = Big32(data + at);
    if (length > 0x7FFFFFFFu || length > size - at - 12) return codecBadDataErr;
    const UInt8* type = data + at + 4;
    const UInt8* body = type + 4;
    // A critical chunk (its first letter upper case) must be intact; libpng
    // skips an ancillary one whose check fails.
    if ((type[0] & 0x20) == 0) {
      uLong crc = crc32(0L, type, 4 + length);
      if (crc != Big32(body + length)) return codecBadDataErr;
    }
    at += 12 + length;
    if (index == 0) {
      if (!ChunkIs(type, "IHDR") || length != 13) return codecBadDataErr;
      *width = Big32(body);
      *height = Big32(body + 4);
      colourType = body[9];
      if (!ImageSizeAllowed(*width, *height, size) || !ValidDepth(body[8], colourType) ||
          body[10] != 0 || body[11] != 0 || body[12] > 1)
        return codecBadDataErr;
      continue;
    }
    if (ChunkIs(type, "PLTE")) {
      palette = true;
    } else if (ChunkIs(type, "IDAT")) {
      if (colourType == 3 && !palette) return codecBadDataErr;
      pixels = true;
    } else if (ChunkIs(type, "IEND")) {
      return pixels ? noErr : codecBadDataErr;
    } else if ((type[0] & 0x20) == 0) {
      return codecBadDataErr;  // a second header, or a critical chunk libpng does not know
    }
  }
}
