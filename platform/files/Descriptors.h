// The descriptor a lister hands to a callback for the item it lists (the
// choose dialog's filter gets one for every item of a folder).
#pragma once

#include <Carbon/AEDataModel.h>

// Makes the descriptor of the item being listed: its data (at most a file
// reference's 80 bytes; never a list) live in storage of this thread's own,
// with no table entry, no lock and no count among the descriptors, until
// AEEndListedDesc; a copy kept past that, or one of an item listed before, is
// refused as stale. Disposing of it is allowed.
OSErr AEMakeListedDesc(DescType typeCode, const void* dataPtr, Size dataSize, AEDesc* result);
void AEEndListedDesc();
