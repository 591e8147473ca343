// The checks on the game the hand-off names, made again by the installer
// whatever the updater found, through the destination's descriptors
// (DestinationFolder.h): a bundle of the package's type and creator, older
// than the package's version, holding the resources it requires, in a folder
// the user may write, and the game must not be running.
#pragma once

#include <string>

#include "DestinationFolder.h"
#include "HandOff.h"
#include "InstallResult.h"
#include "Package.h"
#include "RunningGame.h"

// The identity comes first: only in the right game's folder is what an
// interrupted install left looked at; the rest follows once that is dealt
// with.
bool CheckIdentity(const Package& package, const Destination& destination,
                   const DestinationFolders& folders, InstallResult* result);
// Older than the package, complete, writable, not running (as `running`
// found the processes, when it is given).
bool CheckDestination(const Package& package, const Destination& destination,
                      const DestinationFolders& folders, InstallResult* result,
                      RunningApps* running = nullptr);

// The version of the game open at `game` as its Info.plist gives it to
// people ("1.0.5"), or "?".
std::string GameVersionText(int game);

// The part of the checks that is made again just before the exchange.
bool CheckNotRunning(const Package& package, InstallResult* result, RunningApps* running = nullptr);
