// Graphics importers: decoding an image file into a CGImage.
#pragma once

#include <Carbon/CGImage.h>
#include <Carbon/MacMemory.h>
#include <CoreFoundation/CFURL.h>

typedef struct ComponentInstanceRecord* ComponentInstance;
typedef ComponentInstance GraphicsImportComponent;

enum {
  URLDataHandlerSubType = 'url ',
  AliasDataHandlerSubType = 'alis',
  kGraphicsImportCreateCGImageUsingCurrentSettings = 1,
};

// The file's bytes fit no importer.
inline constexpr OSStatus noCodecErr = -8961;
// An importer was picked but the data would not decode.
inline constexpr OSStatus codecBadDataErr = -8969;
inline constexpr OSStatus invalidDataRef = -2036;

// A data reference (a handle holding the file's path) for a file URL.
OSErr QTNewDataReferenceFromCFURL(CFURLRef url, UInt32 flags, Handle* outDataRef,
                                  OSType* outDataRefType);
// Picks the importer by the file's bytes (JPEG or PNG), not by its name.
OSErr GetGraphicsImporterForDataRef(Handle dataRef, OSType dataRefType,
                                    GraphicsImportComponent* outImporter);
ComponentResult GraphicsImportCreateCGImage(GraphicsImportComponent importer, CGImageRef* outImage,
                                            UInt32 flags);
OSErr CloseComponent(ComponentInstance instance);
