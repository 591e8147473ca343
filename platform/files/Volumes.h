// The volume flags cache, visible to tests.
#pragma once

// How many times the volume flags were read from the file system (one
// statvfs per device, until the mount table changes).
long VolumeFlagsReadCount();
