// The payload's symbolic links, checked once the staging copy is complete:
// each must lead to a place inside the game, following the copy's other
// links on the way ("Up -> .." and "E -> Up/../.." each stay inside on their
// own, and together lead out). A link that leads to nothing yet is left as
// it is: nothing is reached through it.
#pragma once

#include "InstallResult.h"
#include "Package.h"

// `staging` is the staging copy's root. False, with the result set, for the
// first link that leads out.
bool CheckLinksStayInside(int staging, const Package& package, InstallResult* result);

// The same for an update applied in place (FileCommit.h): the game open at
// `game` as it will be, the package's entries over it and the paths it
// removes gone, each link followed through the others as the system would.
bool CheckLinksStayInsideGame(int game, const Package& package, InstallResult* result);
