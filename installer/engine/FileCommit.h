// The per-file commit, for a game too large to be copied whole for each
// update: the payload's files and links are written into the work folder
// (new/N, N each one's place in the bill of materials) and flushed; the
// journal's commit record lists every change to make in the game; then the
// changes are made, in place, through descriptors opened beneath the game
// without following a link. A run interrupted after the record is durable is
// rolled forward by the next one, which makes the changes again (each is
// found made or made).
//
// The bundle's Info.plist is put in place last, so that a game the commit
// has only begun to change still shows its old version, and the updater
// leads its user to the installer, which finishes the commit.
#pragma once

#include <string>
#include <vector>

#include "InstallResult.h"
#include "Journal.h"
#include "Package.h"

inline constexpr const char* kNewName = "new";
inline constexpr const char* kOldName = "old";

// Every file and link of the bill is in the work folder's new/ as the bill
// says; the digests were checked as the files were written.
bool VerifyNewFiles(int fresh, const Package& package, InstallResult* result);

// The changes that apply the package to the game open at `game`: the paths
// it removes moved aside to old/, its folders made, its files and links moved
// into place (what they replace keeps a name in old/, so that its data is
// freed with the old copy, not by the commit), and the folders touched given
// their modes (the bill's, else the one they have now), deepest first.
std::vector<CommitOp> PlanCommit(int game, const Package& package);

// Makes the changes in the game open at `game` from the work folder open at
// `work`, then flushes every folder changed. Answers 0 or an errno value,
// `failed` naming the path (relative to the game) that could not be changed.
int ApplyCommit(int game, int work, const std::vector<CommitOp>& ops, std::string* failed);
