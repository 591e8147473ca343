// Data references to files, for the graphics importers.
#include "DataReference.h"

#include <cstring>
#include <new>

#include "CFURLInternal.h"
#include "Faults.h"

// Packs a URL's absolute POSIX path into a new handle, and unpacks such a handle into a string for
// the importer to open. Unpacking tests the layout again, so the two must change together.
OSErr QTNewDataReferenceFromCFURL(CFURLRef url, UInt32 flags, Handle* outDataRef,
                                  OSType* outDataRefType) {
  // Cleared before any check, so a failure leaves no stale handle or type.
  if (outDataRef != nullptr) *outDataRef = nullptr;
  if (outDataRefType != nullptr) *outDataRefType = 0;
  if (OSStatus fault = FaultCheck("QTNewDataReferenceFromCFURL")) return static_cast<OSErr>(fault);
  if (url == nullptr || outDataRef == nullptr || outDataRefType == nullptr ||
      CFGetTypeID(url) != CFURLGetTypeID())
    return paramErr;
  const char* path = host::URLGetPOSIXPath(url);
  if (path == nullptr || path[0] != '/') return paramErr;

  // Counts the NUL: "/a.png" takes 7 bytes.
  Size length = static_cast<Size>(std::strlen(path)) + 1;
  Handle dataRef = NewHandle(length);
  if (dataRef == nullptr) return memFullErr;
  std::memcpy(*dataRef, path, length);
  *outDataRef = dataRef;
  *outDataRefType = AliasDataHandlerSubType;
  return noErr;
}

OSErr DataReferenceGetPath(Handle dataRef, OSType dataRefType, std::string* path) {
  if (dataRefType != AliasDataHandlerSubType && dataRefType != URLDataHandlerSubType)
    return paramErr;
  // The last byte is tested for NUL before strlen runs, which keeps strlen inside the handle.
  Size size = GetHandleSize(dataRef);
  // The path, its NUL, and no other NUL.
  if (dataRef == nullptr || size < 2 || (*dataRef)[size - 1] != '\0' ||
      std::strlen(*dataRef) != static_cast<size_t>(size - 1) || (*dataRef)[0] != '/')
    return invalidDataRef;
  try {
    path->assign(*dataRef, size - 1);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}
