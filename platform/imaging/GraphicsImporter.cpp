// Graphics importers: one component instance per opened file, holding the
// file's bytes and which decoder its first bytes call for. An image made
// from it shares the bytes and knows its size from the header; its pixels
// are decoded only when a front end draws it.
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
#include "ImageHeaders.h"
#include "ImageLimits.h"

struct ComponentInstanceRecord {
  std::shared_ptr<ImageSource> source;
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
OSErr ReadImageFile(const std::string& path, std::string* bytes) {
  switch (ReadCheckedFile(path.c_str(), kMaxImageFileBytes, *bytes)) {
    case CheckedRead::kRead:
      return noErr;
    case CheckedRead::kNotRegular:
      return invalidDataRef;
    case CheckedRead::kTooLarge:
      return memFullErr;
    default:
      return StatusForErrno(errno);
  }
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
    importer->source = std::make_shared<ImageSource>();
    ImageSource& source = *importer->source;
    if (OSErr status = ReadImageFile(path, &source.bytes)) return status;
    const UInt8* data = source.Data();
    size_t size = source.Size();
    source.jpeg = LooksLikeJpeg(data, size);
    if (!source.jpeg && !LooksLikePng(data, size)) return noCodecErr;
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

  const ImageSource& source = *importer->source;
  size_t width = 0, height = 0;
  OSStatus status = source.jpeg ? ReadJpegHeader(source.Data(), source.Size(), &width, &height)
                                : ReadPngHeader(source.Data(), source.Size(), &width, &height);
  if (status != noErr) return status;
  try {
    *outImage = new CGImage(importer->source, width, height);
    return noErr;
  } catch (const std::bad_alloc&) {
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
