// What a data reference holds: the file's path bytes and a NUL.
#pragma once

#include <Carbon/ImageCompression.h>

#include <string>

// noErr and the path, or paramErr for an unknown reference type and
// invalidDataRef for a handle that holds no path.
OSErr DataReferenceGetPath(Handle dataRef, OSType dataRefType, std::string* path);
