// The work folder of an install, beside the game on its file system:
// ".<name>.installing" holds the journal (Journal.h) and what the method
// needs. The whole-tree exchange builds the staging copy in "tree", which
// holds the old copy once the two have been exchanged: the journal's
// identity of the staging copy tells a later run which side of the exchange
// an interrupted install stopped on. The per-file commit writes its files
// into "new" and moves what the update removes into "old"; its journal's
// state tells whether the game may have begun to change.
#pragma once

#include <string>

#include "DestinationFolder.h"
#include "HandOff.h"
#include "InstallResult.h"

inline constexpr const char* kStagingName = "tree";

std::string WorkFolderName(const std::string& bundleName);

class OldCopy;

enum class Recovery { kNothingLeft, kCleared, kFinished };

// Finishes or clears what an interrupted install left beside the game.
// kFinished: the game had already been replaced (or its per-file commit
// begun, which is made whole now); the pending receipt (the journal's, else
// `receipt`) is put in place and the old copy handed to `old` (removed now
// when it is null). kCleared: the game was never changed, or was new with
// its receipt in place and only the old copy left, which is removed now. A
// work folder of another user is not touched: false, with the result set;
// so is a commit that cannot be finished. What cannot be done otherwise (a
// receipt that cannot be written, an entry that cannot be removed) is noted
// in the result and holds nothing up.
bool RecoverInterrupted(const DestinationFolders& folders, const Destination& destination,
                        const std::string& receipt, Recovery* recovery, InstallResult* result,
                        OldCopy* old);

// Whether the work folder in `folder` holds an install that is done but for
// the removal of its old copy (which another process may be at).
bool RemovalUnderWay(int folder, const Destination& destination);

// Removes the old or staging copy in the work folder open at `work`: what
// the methods leave there, the journal kept. Answers 0 or an errno value,
// `stuck` naming the entry (relative to the work folder) that is left.
int RemoveCopies(int work, std::string* stuck);

// After an install whose receipt cannot be put in place: the copies go, the
// journal stays, for a later run to write the receipt.
void LeaveForReceipt(int work);

// Removes the work folder: its copies first, the journal last, so that an
// interrupted removal is taken up again by the next run. A work folder that
// cannot be removed whole is moved out of the next install's way, to
// ".<name>.left-N" beside it, unless `keep` says to leave it for the next
// run. Answers what was left, as a note naming the entry that could not be
// removed, or nothing.
std::string RemoveWorkFolder(int folder, const Destination& destination, bool keep = false);
