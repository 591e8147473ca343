// The game's folder and bundle, opened once, from "/" one folder at a time,
// never through a symbolic link. From then on every check reads through these
// descriptors and every change goes through them; the hand-off's path serves
// for messages only, and is brought up to date from the descriptors where
// the folders were moved meanwhile.
//
// Nobody but the user who runs the installer (or root) may be able to change
// what is updated: every folder from "/" down to the game's bundle must
// belong to that user or to root and be writable by nobody else, unless it is
// sticky (as /tmp is); the bundle's contents are checked as the staging copy
// is built (StagingTree.h).
#pragma once

#include <CoreFoundation/CFBundle.h>
#include <sys/types.h>

#include <string>

#include "HandOff.h"
#include "InstallResult.h"

// The descriptors of one destination, closed when it goes.
class DestinationFolders {
 public:
  DestinationFolders() = default;
  ~DestinationFolders();
  DestinationFolders(const DestinationFolders&) = delete;
  DestinationFolders& operator=(const DestinationFolders&) = delete;

  int folder = -1;  // the folder that holds the game
  int game = -1;    // the game's bundle
};

// Opens the destination and checks the folders on the way. False, with the
// result set, when a folder is missing, a link, another user's or writable
// by others, or the bundle is no folder; the destination's path is then the
// one opened.
bool OpenDestination(Destination* destination, DestinationFolders* folders, InstallResult* result);

// Sets the destination's path from where the folder open at `folder` is now
// (the result's too); unchanged when the system cannot tell.
void FollowDestination(int folder, Destination* destination, InstallResult* result);

// A bundle reference for the folder open at `fd`, read through the
// descriptor; the caller releases it.
CFBundleRef CreateBundleAtDescriptor(int fd);
