// The volume flags cache, visible to tests.
#pragma once

// How many times the volume flags were read from the file system (one
// statvfs per device, until the mount table changes).
long VolumeFlagsReadCount();

// Makes the volume that holds folder read as locked by software (or no
// longer), whatever its mount says, for tests of what a locked volume hides.
// False when folder cannot be reached.
bool VolumeSetLockedForTesting(const char* folder, bool locked);
