// The install engine: one run applies one package to the game the hand-off
// names, through the named steps of InstallResult.h. A game of up to
// kExchangeLimit entries is replaced in one step, by exchanging it with a
// complete and checked staging copy; a larger one by the per-file commit of
// FileCommit.h, whose cost follows the patch, not the game. Until the
// exchange, or the commit's record, the game is never changed, and a
// failure or a cancel leaves it exactly as it was. An install killed at any
// moment, or cut off by a power cut, leaves the old game or the new one,
// whole, once the next run has finished or cleared what it left.
#pragma once

#include <cstddef>
#include <string>

#include "InstallResult.h"
#include "OldCopy.h"
#include "PackageFolder.h"

inline constexpr size_t kExchangeLimit = 1000;

// The install is done once the game is new and its receipt in place; the
// old copy is then handed to `left`, for the caller to remove when it
// suits, or removed before this returns where `left` is null.
InstallResult RunInstall(const std::string& packagePath, InstallObserver* observer,
                         const PackageTrust& trust = PackageTrust::Installer(),
                         OldCopy* left = nullptr);
