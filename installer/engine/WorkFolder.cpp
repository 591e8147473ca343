// The recovery of interrupted installs, and removing work folders.
#include "WorkFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "FileAccess.h"
#include "FileCommit.h"
#include "Journal.h"
#include "OldCopy.h"
#include "PayloadPath.h"
#include "Receipt.h"
#include "StagingTree.h"
#include "TestStop.h"

namespace {

// The note that names what the old copy left, moved to `left`.
std::string NotRemoved(const std::string& folderShown, const std::string& left,
                       const std::string& stuck, int error) {
  return folderShown + "/" + left + (stuck.empty() ? "" : "/" + PercentEncode(stuck)) +
         " could not be removed: " + ErrorText(error);
}

int OpenWork(int folder, const Destination& destination) {
  std::string name = WorkFolderName(destination.name);
  return openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
}

}  // namespace

std::string WorkFolderName(const std::string& bundleName) {
  return "." + bundleName + ".installing";
}

int RemoveCopies(int work, std::string* stuck) {
  for (const char* name : {kStagingName, kNewName, kOldName}) {
    if (int error = RemoveTree(work, name, stuck)) return error;
  }
  stuck->clear();
  return 0;
}

std::string RemoveWorkFolder(int folder, const Destination& destination, bool keep) {
  std::string workName = WorkFolderName(destination.name);
  std::string stuck;
  int error = 0;
  int work = OpenWork(folder, destination);
  if (work >= 0) {
    error = RemoveCopies(work, &stuck);
    close(work);
    TestStopPoint("old-copy-removed");
  }
  std::string inWork;
  if (error == 0) error = RemoveTree(folder, workName, &inWork);
  if (error == 0) return {};
  if (stuck.empty() && inWork.size() > workName.size()) stuck = inWork.substr(workName.size() + 1);
  std::string folderShown = destination.folder == "/" ? "" : destination.folder;
  // Out of the way of the next install, under a name of its own.
  const std::string leftName = "." + destination.name + ".left-";
  for (int n = 1; !keep && n < 1000; ++n) {
    std::string left = leftName;
    left.append(std::to_string(n));
    if (renameat2(folder, workName.c_str(), folder, left.c_str(), RENAME_NOREPLACE) == 0) {
      return NotRemoved(folderShown, left, stuck, error);
    }
    if (errno != EEXIST) break;
  }
  return folderShown + "/" + workName + " could not be removed: " + ErrorText(error);
}

void LeaveForReceipt(int work) {
  // What the commit did is done: a later run has only the receipt to write.
  Journal journal;
  if (ReadJournal(work, &journal) && !journal.ops.empty()) {
    journal.ops.clear();
    if (WriteJournal(work, journal) != 0) return;
  }
  std::string stuck;
  RemoveCopies(work, &stuck);
}

bool RemovalUnderWay(int folder, const Destination& destination) {
  int work = OpenWork(folder, destination);
  Journal journal;
  bool removing =
      work >= 0 && ReadJournal(work, &journal) && journal.state == Journal::State::kRemoving;
  if (work >= 0) close(work);
  return removing;
}

bool RecoverInterrupted(const DestinationFolders& folders, const Destination& destination,
                        const std::string& receipt, Recovery* recovery, InstallResult* result,
                        OldCopy* old) {
  *recovery = Recovery::kNothingLeft;
  std::string workName = WorkFolderName(destination.name);
  struct stat left;
  if (fstatat(folders.folder, workName.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    return RefuseWithError(result, InstallStatus::kWriteFailed, destination.path, errno);
  }
  // Only this user's own installs are taken up: nobody else's is trusted.
  if (left.st_uid != geteuid()) {
    return Refuse(result, InstallStatus::kDestinationBusy, destination.path,
                  OwnerName(left.st_uid));
  }
  int work = S_ISDIR(left.st_mode) ? OpenWork(folders.folder, destination) : -1;
  Journal journal;
  bool known = work >= 0 && ReadJournal(work, &journal);
  std::string pending = known && !journal.receipt.empty() ? journal.receipt : receipt;
  bool finished = false;
  if (known && journal.state == Journal::State::kRemoving) {
    // Done but for the old copy.
    close(work);
    std::string note = RemoveWorkFolder(folders.folder, destination);
    if (!note.empty()) AddNote(result, note);
    *recovery = Recovery::kCleared;
    return true;
  }
  if (known && journal.method == Journal::Method::kExchange) {
    struct stat game;
    finished = fstat(folders.game, &game) == 0 && game.st_dev == journal.device &&
               game.st_ino == journal.inode;
  } else if (known && journal.state == Journal::State::kCommitted) {
    // The commit may have begun: it is made whole before anything else.
    std::string failed;
    if (int error = ApplyCommit(folders.game, work, journal.ops, &failed)) {
      close(work);
      return RefuseWithError(result, InstallStatus::kWriteFailed,
                             destination.path + "/" + PercentEncode(failed), error);
    }
    finished = true;
  }
  if (!finished) {
    if (work >= 0) close(work);
    DiscardReceipt(pending);
    TestStopPoint("recovering");
    std::string note = RemoveWorkFolder(folders.folder, destination);
    if (!note.empty()) AddNote(result, note);
    *recovery = Recovery::kCleared;
    return true;
  }
  *recovery = Recovery::kFinished;
  // The game is the new one: a receipt that cannot be written now is noted,
  // and left for the next run with the journal; the old copy goes. (One that
  // is not there at all cannot be written by any later run.)
  int error = CommitReceipt(pending);
  if (error != 0) AddNote(result, ReceiptNotWritten(pending, error));
  if (error != 0 && error != ENOENT) {
    LeaveForReceipt(work);
    close(work);
    return true;
  }
  close(work);
  TestStopPoint("recovering");
  if (old != nullptr) {
    old->Take(folders.folder, destination);
  } else {
    std::string note = RemoveWorkFolder(folders.folder, destination);
    if (!note.empty()) AddNote(result, note);
  }
  return true;
}
