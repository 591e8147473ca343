// The staging copy of the game, built beside it from the old copy: folders
// made anew, unchanged files as hard links (never copies, unless the file
// system refuses the link), symbolic links made again. What the payload
// installs and what the package removes is left out.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

#include "InstallResult.h"
#include "Package.h"

// A folder of the staging copy and the mode it gets once it is filled.
struct FolderMode {
  std::string path;  // relative to the staging root; "" for the root
  mode_t mode;
};

// Fills the folder `staging` from the game's folder `game`, beside the
// payload being written into it at the same time: each takes names the
// other leaves alone, and folders either makes are taken as they are.
// Folders are made writable for the owner until FixFolderModes; everything
// in the old copy must be the user's own (root's, run as root), so that no
// other user can change it meanwhile and the old copy can be removed once it
// has been replaced. Stops when `stop` is set.
bool LinkUnchanged(int game, int staging, const Package& package, const std::atomic<bool>* stop,
                   std::vector<FolderMode>* modes, InstallResult* result);

// Checks the game's folder `game` as LinkUnchanged does, making nothing:
// for an update applied in place.
bool CheckUnchanged(int game, const Package& package, const std::atomic<bool>* stop,
                    InstallResult* result);

// The entries beneath the folder open at `folder`, counted until there are
// more than `limit` (an answer above the limit says only that).
size_t CountEntries(int folder, size_t limit, int depth = 0);

// Gives each folder its mode, deepest first.
bool FixFolderModes(int staging, const std::vector<FolderMode>& modes, InstallResult* result);

// The mode a payload's entry is given: its bill's, never writable by group
// or others (a publisher's loose umask is no reason to let other users change
// the game).
mode_t InstalledMode(mode_t billMode);

// Removes `name` in `folder` and everything beneath it, never following a
// link, making the user's own folders writable where they are not. Answers 0
// or an errno value; a name that is not there counts as removed. On failure
// `stuck`, when given, names the entry (relative to `folder`) that could not
// be removed.
int RemoveTree(int folder, const std::string& name, std::string* stuck = nullptr);
