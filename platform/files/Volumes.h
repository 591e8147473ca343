// The volume flags cache, visible to tests, and the listing scope.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// How many times the volume flags were read from the file system (one
// statvfs per device, until the mount table changes).
long VolumeFlagsReadCount();

// Makes the volume that holds folder read as locked by software (or no
// longer), whatever its mount says, for tests of what a locked volume hides.
// False when folder cannot be reached.
bool VolumeSetLockedForTesting(const char* folder, bool locked);

// The names of the mount points directly in folder (absolute, normalized):
// the only items of a listing of that folder whose volume is not the
// folder's. The mount table is read again only when it has changed.
std::vector<std::string> VolumeMountPointsIn(const std::string& folder);

// Marks a listing on this thread (the choose dialog's browser reading one
// folder): the mount table is looked at once, at the first volume question,
// and a volume found present is not looked for again until the listing ends.
// A filter that asks about the volume of every item then costs no system call
// per item. Listings nest.
class VolumeListingScope {
 public:
  VolumeListingScope();
  ~VolumeListingScope();
  VolumeListingScope(const VolumeListingScope&) = delete;
  VolumeListingScope& operator=(const VolumeListingScope&) = delete;

 private:
  int mOuterDepth;
};
