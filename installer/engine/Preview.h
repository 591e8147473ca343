// What an install would do, found out without changing anything: the game
// the hand-off names, its version, and whether the checks an install makes
// of it pass now. The install makes every check again.
#pragma once

#include <string>

#include "InstallResult.h"
#include "Package.h"

struct InstallPreview {
  std::string destination;  // the game's path; empty when it cannot be found
  std::string gameVersion;  // as the game's Info.plist gives it
};

// The result is that of the first check that fails, or kInstalled. A game
// that cannot be found (or is not the package's game) leaves the
// destination empty; one that is found but fails a later check (up to date,
// not writable, running) keeps it.
InstallResult PreviewInstall(const Package& package, InstallPreview* preview);
