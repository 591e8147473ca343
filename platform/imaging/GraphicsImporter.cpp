// Graphics importers: one component instance per opened file, holding the
// file's bytes and the decoder its first bytes call for. Decoding waits for
// GraphicsImportCreateCGImage.
#include <Carbon/ImageCompression.h>

#include <cerrno>
#include <cstdlib>
#include <memory>
#include <new>
#include <unordered_set>
#include <vector>

#include "CGImageObject.h"
#include "CheckedFile.h"
#include "Counters.h"
#include "DataReference.h"
#include "Faults.h"
#include "ImageDecoders.h"
#include "ImageLimits.h"

typedef OSStatus (*DecodeProc)(const UInt8* data, size_t size, DecodedPixels* out);

struct ComponentInstanceRecord {
  std::vector<UInt8> bytes;
  DecodeProc decode = nullptr;
};

namespace {

// The instances open now, so that a stale or foreign reference is refused
// instead of followed.
std::unordered_set<ComponentInstance>& OpenInstances() {
  static std::unordered_set<ComponentInstance> sOpen;
  return sOpen;
}

OSErr StatusForErrno(int error) {
  switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return fnfErr;
    case EACCES:
    case EPERM:
      return permErr;
    case ENOMEM:
      return memFullErr;
    default:
      return ioErr;
  }
}

// Reads the whole file, refusing anything that is not a plain file or is
// larger than the importers take.
OSErr ReadImageFile(const std::string& path, std::vector<UInt8>* bytes) {
  std::string read;
  switch (ReadCheckedFile(path.c_str(), kMaxImageFileBytes, read)) {
    case CheckedRead::kRead:
      break;
    case CheckedRead::kNotRegular:
      return invalidDataRef;
    case CheckedRead::kTooLarge:
      return memFullErr;
    default:
      return StatusForErrno(errno);
  }
  try {
    bytes->assign(read.begin(), read.end());
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}

}  // namespace

OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType,
                                    GraphicsImportComponent* outImporter) {
  if (outImporter != nullptr) *outImporter = nullptr;
  if (OSStatus fault = FaultCheck("GetGraphicsImporterForDataRef"))
    return static_cast<OSErr>(fault);
  if (outImporter == nullptr) return paramErr;
  std::string path;
  try {
    if (OSErr status = DataReferenceGetPath(dataRef, dataRefType, &path)) return status;
    auto importer = std::make_unique<ComponentInstanceRecord>();
    if (OSErr status = ReadImageFile(path, &importer->bytes)) return status;
    const UInt8* data = importer->bytes.data();
    size_t size = importer->bytes.size();
    if (LooksLikeJpeg(data, size)) importer->decode = DecodeJpeg;
    if (LooksLikePng(data, size)) importer->decode = DecodePng;
    if (importer->decode == nullptr) return noCodecErr;
    OpenInstances().insert(importer.get());
    CounterAdd("components", 1);
    *outImporter = importer.release();
    return noErr;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}

ComponentResult GraphicsImportCreateCGImage(GraphicsImportComponent importer, CGImageRef* outImage,
                                            UInt32 flags) {
  if (outImage != nullptr) *outImage = nullptr;
  if (OSStatus fault = FaultCheck("GraphicsImportCreateCGImage")) return fault;
  if (outImage == nullptr) return paramErr;
  if (OpenInstances().count(importer) == 0) return invalidComponentID;

  DecodedPixels pixels;
  OSStatus status = importer->decode(importer->bytes.data(), importer->bytes.size(), &pixels);
  if (status != noErr) return status;
  try {
    *outImage = new CGImage(pixels.rgba, pixels.width, pixels.height);
    return noErr;
  } catch (const std::bad_alloc&) {
    std::free(pixels.rgba);
    return memFullErr;
  }
}

// Importers are the only components of this layer.
OSErr CloseComponent(ComponentInstance instance) {
  if (OSStatus fault = FaultCheck("CloseComponent")) return static_cast<OSErr>(fault);
  if (OpenInstances().erase(instance) == 0) return invalidComponentID;
  delete instance;
  CounterAdd("components", -1);
  return noErr;
}
