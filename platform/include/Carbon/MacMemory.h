// Relocatable blocks (handles).
#pragma once

#include <MacTypes.h>

// Blocks are made, measured and released through one Handle, in bytes.
Handle NewHandle(Size byteCount);
void DisposeHandle(Handle handle);
Size GetHandleSize(Handle handle);
