// The journal of the work folder, and the recovery of interrupted installs.
#include "WorkFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "FileAccess.h"
#include "Receipt.h"
#include "StagingTree.h"
#include "TestStop.h"

namespace {

// The journal is this header line, then the device and inode in decimal, as in "installing 1\n234
// 5678\n". WriteJournal and ReadJournal must agree on the form: a journal that ReadJournal refuses
// makes RecoverInterrupted treat the exchange as not done and discard the receipt.
constexpr const char* kJournalName = "journal";
constexpr const char* kJournalHeader = "installing 1";

// Takes digits only, since strtoull by itself would also accept leading spaces and signs. Twenty
// digits are enough for the greatest 64-bit value, 18446744073709551615.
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
  // The second line feed must be the last byte, so a text cut to "installing 1\n234 56" is refused
  // instead of being read as inode 56.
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
  // Where dev_t is signed, a device of -1 is written as 18446744073709551615, and the cast in
  // ReadJournal turns it back.
  std::string text = std::string(kJournalHeader) + "\n" +
                     std::to_string(static_cast<unsigned long long>(journal.device)) + " " +
                     std::to_string(static_cast<unsigned long long>(journal.inode)) + "\n";
  return WriteFileAtomically(work, kJournalName, text, 0600);
}

int RemoveWorkFolder(int folder, const std::string& name) {
  std::string workName = WorkFolderName(name);
  int work = openat(folder, workName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  // A name that cannot be opened as a folder, such as a plain file or a link, is removed as it is.
  if (work < 0) return errno == ENOENT ? 0 : RemoveTree(folder, workName);
  int error = RemoveTree(work, kStagingName);
  close(work);
  TestStopPoint("old-copy-removed");
  // When the tree could not be removed, the journal stays, so the next run can still tell that the
  // exchange happened.
  return error == 0 ? RemoveTree(folder, workName) : error;
}

bool RecoverInterrupted(int folder, const std::string& name, const std::string& receipt,
                        Recovery* recovery, InstallResult* result) {
  *recovery = Recovery::kNothingLeft;
  std::string workName = WorkFolderName(name);
  struct stat left;
  if (fstatat(folder, workName.c_str(), &left, AT_SYMLINK_NOFOLLOW) != 0) {
    if (errno == ENOENT) return true;
    return Refuse(result, InstallStatus::kWriteFailed, result->destination, ErrorText(errno));
  }
  // Only this user's own installs are taken up: nobody else's is trusted.
  if (left.st_uid != geteuid()) {
    return Refuse(result, InstallStatus::kDestinationBusy, result->destination,
                  OwnerName(left.st_uid));
  }
  Journal journal;
  bool exchanged = false;
  if (S_ISDIR(left.st_mode)) {
    int work = openat(folder, workName.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat game;
    // A rename keeps the inode: with "234 5678" in the journal, a game folder with inode 5678 on
    // device 234 is the staging copy, moved into place.
    if (work >= 0 && ReadJournal(work, &journal) &&
        fstatat(folder, name.c_str(), &game, AT_SYMLINK_NOFOLLOW) == 0 &&
        game.st_dev == journal.device && game.st_ino == journal.inode) {
      exchanged = true;
    }
    if (work >= 0) close(work);
  }
  // The receipt is settled while the journal still exists; if committing fails, the next run
  // reaches the same verdict and tries again.
  if (exchanged) {
    if (int error = CommitReceipt(receipt)) {
      return Refuse(result, InstallStatus::kWriteFailed, receipt, ErrorText(error));
    }
  } else {
    DiscardReceipt(receipt);
  }
  TestStopPoint("recovering");
  if (int error = RemoveWorkFolder(folder, name)) {
    return Refuse(result, InstallStatus::kWriteFailed, result->destination,
                  "what an interrupted install left cannot be removed: " + ErrorText(error));
  }
  *recovery = exchanged ? Recovery::kFinished : Recovery::kCleared;
  return true;
}
