// The install engine: one run applies one package to the game the hand-off
// names, through the named steps of InstallResult.h. The game is replaced in
// one step, by exchanging it with a complete and checked staging copy; until
// then it is never changed, and a failure or a cancel leaves it exactly as it
// was. An install killed at any moment leaves the old game or the new one,
// whole, and the next run finishes or clears what it left.
#pragma once

#include <string>

#include "InstallResult.h"
#include "PackageFolder.h"

InstallResult RunInstall(const std::string& packagePath, InstallObserver* observer,
                         const PackageTrust& trust = PackageTrust::Installer());
