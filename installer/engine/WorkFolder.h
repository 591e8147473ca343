// The work folder of an install, beside the game on its file system:
// ".<name>.installing" holds the staging copy ("tree") and a journal. After
// the exchange, "tree" holds the old copy. The journal records the staging
// copy's identity, so that a later run can tell which side of the exchange
// an interrupted install stopped on: if the game's folder is the staging
// copy, the exchange happened and only the old copy and the receipt are
// left to deal with; otherwise the game was never touched.
#pragma once

#include <sys/types.h>

#include <string>

#include "HandOff.h"
#include "InstallResult.h"

inline constexpr const char* kStagingName = "tree";

std::string WorkFolderName(const std::string& bundleName);

struct Journal {
  dev_t device = 0;
  ino_t inode = 0;
};

int WriteJournal(int work, const Journal& journal);

enum class Recovery { kNothingLeft, kCleared, kFinished };

// Finishes or clears what an interrupted install left beside the game in
// `folder`, the destination's open folder. kFinished: the game had already
// been replaced; the pending receipt at `receipt` is put in place. A work
// folder of another user is not touched: false, with the result set. What
// cannot be done (a receipt that cannot be written, an entry that cannot be
// removed) is noted in the result and holds nothing up.
bool RecoverInterrupted(int folder, const Destination& destination, const std::string& receipt,
                        Recovery* recovery, InstallResult* result);

// Removes the work folder: its tree first, the journal last, so that an
// interrupted removal is taken up again by the next run. A work folder that
// cannot be removed whole is moved out of the next install's way, to
// ".<name>.left-N" beside it. Answers what was left, as a note naming the
// entry that could not be removed, or nothing.
std::string RemoveWorkFolder(int folder, const Destination& destination);
