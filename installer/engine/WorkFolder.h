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

#include "InstallResult.h"

inline constexpr const char* kStagingName = "tree";

std::string WorkFolderName(const std::string& bundleName);

struct Journal {
  dev_t device = 0;
  ino_t inode = 0;
};

int WriteJournal(int work, const Journal& journal);

enum class Recovery { kNothingLeft, kCleared, kFinished };

// Finishes or clears what an interrupted install left beside the game
// `name` in `folder`. kFinished: the game had already been replaced; the
// pending receipt at `receipt` is now in place. A work folder of another
// user is not touched. False, with the result set, when what was left cannot
// be removed.
bool RecoverInterrupted(int folder, const std::string& name, const std::string& receipt,
                        Recovery* recovery, InstallResult* result);

// Removes the work folder: its tree first, the journal last, so that an
// interrupted removal is taken up again by the next run.
int RemoveWorkFolder(int folder, const std::string& name);
