// The journal of the work folder, and the recovery of interrupted installs.
#include "WorkFolder.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "FileAccess.h"
#include "PayloadPath.h"
#include "Receipt.h"
#include "StagingTree.h"
#include "TestStop.h"

namespace {

constexpr const char* kJournalName = "journal";
constexpr const char* kJournalHeader = "installing 1";

bool ParseNumber(const std::string& text, unsigned long long* value) {
  if (text.empty() || text.size() > 20) return false;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
  }
  *value = std::strtoull(text.c_str(), nullptr, 10);
  return true;
}

bool ReadJournal(int work, Journal* journal) {
  std::string text;
  if (ReadRegularFile(work, kJournalName, 4096, &text, 1) != 0) return false;
  size_t first = text.find('\n');
  size_t second = first == std::string::npos ? first : text.find('\n', first + 1);
  if (second == std::string::npos || second + 1 != text.size()) return false;
  if (text.substr(0, first) != kJournalHeader) return false;
  std::string identity = text.substr(first + 1, second - first - 1);
  size_t space = identity.find(' ');
  unsigned long long device = 0, inode = 0;
  if (space == std::string::npos || !ParseNumber(identity.substr(0, space), &device) ||
      !ParseNumber(identity.substr(space + 1), &inode)) {
    return false;
  }
  journal->device = static_cast<dev_t>(device);
  journal->inode = static_cast<ino_t>(inode);
  return true;
}

}  // namespace

std::string WorkFolderName(const std::string& bundleName) {
  return "." + bundleName + ".installing";
}

int WriteJournal(int work, const Journal& journal) {
  std::string text = std::string(kJournalHeader) + "\n" +
                     std::to_string(static_cast<unsigned long long>(journal.device)) + " " +
                     std::to_string(static_cast<unsigned long long>(journal.inode)) + "\n";
  return WriteFileAtomically(work, kJournalName, text, 0600);
}

std::string RemoveWorkFolder(int folder, const Destination& destination) {
  std::string workName = WorkFolderName(destination.name);
  std::string stuck;
  int error = 0;
  int work = openat(folder, workName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (work >= 0) {
    error = RemoveTree(work, kStagingName, &stuck);
    if (error == 0) stuck.clear();
    close(work);
    TestStopPoint("old-copy-removed");
  }
  std::string inWork;
  if (error == 0) error = RemoveTree(folder, workName, &inWork);
  if (error == 0) return {};
  if (stuck.empty() && inWork.size() > workName.size()) stuck = inWork.substr(workName.size() + 1);
  // Out of the way of the next install, under a name of its own.
  std::string folderShown = destination.folder == "/" ? "" : destination.folder;
  for (int n = 1; n < 1000; ++n) {
    std::string left = "." + destination.name + ".left-" + std::to_string(n);
    if (renameat2(folder, workName.c_str(), folder, left.c_str(), RENAME_NOREPLACE) == 0) {
      return folderShown + "/" + left + (stuck.empty() ? "" : "/" + PercentEncode(stuck)) +
             " could not be removed: " + ErrorText(error);
    }
    if (errno != EEXIST) break;
  }
  return folderShown + "/" + workName + " could not be removed: " + ErrorText(error);
}

bool RecoverInterrupted(int folder, const Destination& destination, const std::string& receipt,
                        Recovery* recovery, InstallResult* result) {
  *recovery = Recovery::kNothingLeft;
  std::string workName = WorkFolderName(destination.name);
  struct stat left;
  if (fstatat(folder, workName.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    return RefuseWithError(result, InstallStatus::kWriteFailed, destination.path, errno);
  }
  // Only this user's own installs are taken up: nobody else's is trusted.
  if (left.st_uid != geteuid()) {
    return Refuse(result, InstallStatus::kDestinationBusy, destination.path,
                  OwnerName(left.st_uid));
  }
  Journal journal;
  bool exchanged = false;
  if (S_ISDIR(left.st_mode)) {
    int work = openat(folder, workName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat game;
    if (work >= 0 && ReadJournal(work, &journal) &&
        fstatat(folder, destination.name.c_str(), &game, AT_SYMLINK_NOFOLLOW) == 0 &&
        game.st_dev == journal.device && game.st_ino == journal.inode) {
      exchanged = true;
    }
    if (work >= 0) close(work);
  }
  // The game is the new one already: a receipt that cannot be written now
  // is noted, and left for the next run with the journal; the old copy goes.
  // (One that is not there at all cannot be written by any later run.)
  if (exchanged) {
    int error = CommitReceipt(receipt);
    if (error != 0) AddNote(result, ReceiptNotWritten(receipt, error));
    if (error != 0 && error != ENOENT) {
      int work = openat(folder, workName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
      if (work >= 0) {
        RemoveTree(work, kStagingName);
        close(work);
      }
      *recovery = Recovery::kFinished;
      return true;
    }
  } else {
    DiscardReceipt(receipt);
  }
  TestStopPoint("recovering");
  std::string note = RemoveWorkFolder(folder, destination);
  if (!note.empty()) AddNote(result, note);
  *recovery = exchanged ? Recovery::kFinished : Recovery::kCleared;
  return true;
}
