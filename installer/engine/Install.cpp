// The install engine's run, step by step.
#include "Install.h"

#include <fcntl.h>
#include <signal.h>
#include <stdio.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <system_error>
#include <thread>
#include <vector>

#include "DestinationCheck.h"
#include "DestinationFolder.h"
#include "FileAccess.h"
#include "FileCommit.h"
#include "HandOff.h"
#include "Journal.h"
#include "Package.h"
#include "PayloadExtract.h"
#include "PayloadLinks.h"
#include "PayloadPath.h"
#include "Receipt.h"
#include "RunningGame.h"
#include "StagingTree.h"
#include "TestStop.h"
#include "WorkFolder.h"

namespace {

// The front end's observer, and a cancel as soon as the other thread has failed.
class WatchingObserver : public InstallObserver {
 public:
  WatchingObserver(InstallObserver* observer, const std::atomic<bool>* failed)
      : mObserver(observer), mFailed(failed) {}
  void Progress(uint64_t done, uint64_t total, const std::string& file) override {
    if (mObserver != nullptr) mObserver->Progress(done, total, file);
  }
  bool CancelRequested() override {
    return *mFailed || (mObserver != nullptr && mObserver->CancelRequested());
  }

 private:
  InstallObserver* mObserver;
  const std::atomic<bool>* mFailed;
};

// Owns the descriptors and the work folder of one run; what it made and
// did not hand over is removed when it goes.
class InstallRun {
 public:
  InstallRun(const std::string& packagePath, InstallObserver* observer, const PackageTrust& trust,
             OldCopy* left)
      : mPackagePath(packagePath), mObserver(observer), mTrust(trust), mLeft(left) {}
  ~InstallRun() {
    if (mWorkMade && !mCommitted) {
      RemoveWorkFolder(mFolders.folder, mDestination);
      if (!mReceipt.empty()) DiscardReceipt(mReceipt);
    }
    for (int fd : {mStaging, mFresh, mWork}) {
      if (fd >= 0) close(fd);
    }
  }

  InstallResult Run() {
    // The processes are walked while the package is read and the game
    // found: the check at the destination asks that walk, the one just
    // before the commit walks again.
    RunningApps running;
    bool ok =
        Step(InstallStep::kReadPackage) && ReadPackage(mPackagePath, mTrust, &mPackage, &mResult);
    if (ok) mResult.version = mPackage.version;
    if (ok && mObserver != nullptr) mObserver->PackageRead(mPackage.signer);
    ok = ok && Step(InstallStep::kFindDestination) &&
         ReadHandOff(mPackage.handOff, &mDestination, &mResult) && OpenFolder() &&
         CheckIdentity(mPackage, mDestination, mFolders, &mResult);
    ok = ok && Step(InstallStep::kRecover) && Recover();
    if (ok && mRecovery == Recovery::kFinished) {
      mResult.status = InstallStatus::kFinishedInterrupted;
      return mResult;
    }
    ok = ok && Step(InstallStep::kCheckDestination) &&
         CheckDestination(mPackage, mDestination, mFolders, &mResult, &running);
    ok = ok && Step(InstallStep::kPrepare) && MakeWorkFolder() && Prepare();
    ok = ok && Step(InstallStep::kWrite) && Write();
    ok = ok && Step(InstallStep::kVerify) && Verify() && Receipt();
    ok = ok && Step(InstallStep::kReplace) && Replace();
    if (ok) Finish();
    if (ok) mResult.status = InstallStatus::kInstalled;
    return mResult;
  }

 private:
  // Starts a step; before the exchange a cancel ends the run here.
  bool Step(InstallStep step) {
    mResult.step = step;
    if (step <= InstallStep::kVerify && Cancelled()) return false;
    if (mObserver != nullptr) mObserver->StepStarted(step);
    return true;
  }

  bool Cancelled() {
    if (mObserver == nullptr || !mObserver->CancelRequested()) return false;
    mResult.status = InstallStatus::kCancelled;
    mResult.subject.clear();
    mResult.detail.clear();
    return true;
  }

  bool Fail(InstallStatus status, const std::string& subject, int error) {
    return RefuseWithError(&mResult, status, subject, error);
  }

  bool OpenFolder() {
    if (!OpenDestination(&mDestination, &mFolders, &mResult)) return false;
    // One install at a time in a folder: a second one would meet the
    // first's work folder half made. One that is done but for removing its
    // old copy is waited for.
    if (flock(mFolders.folder, LOCK_EX | LOCK_NB) == 0) return true;
    bool wait = errno == EWOULDBLOCK && RemovalUnderWay(mFolders.folder, mDestination);
    if (wait) TestStopPoint("waiting");
    while (wait && flock(mFolders.folder, LOCK_EX) != 0) {
      wait = errno == EINTR && !Cancelled();
    }
    if (wait) return true;
    if (mResult.status == InstallStatus::kCancelled) return false;
    mResult.status = InstallStatus::kDestinationBusy;
    mResult.subject = mDestination.path;
    return false;
  }

  bool Recover() {
    mReceipt = ReceiptPath(mPackage.identifier, mDestination.path);
    return RecoverInterrupted(mFolders, mDestination, mReceipt, &mRecovery, &mResult, mLeft);
  }

  bool MakeWorkFolder() {
    std::string name = WorkFolderName(mDestination.name);
    if (mkdirat(mFolders.folder, name.c_str(), 0700) != 0)
      return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    mWorkMade = true;
    mWork = openat(mFolders.folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (mWork < 0) return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    TestStopPoint("work-folder-made");
    return true;
  }

  // A small game is copied whole beside itself and exchanged with the copy;
  // a larger one is changed file by file.
  bool Prepare() {
    size_t limit = static_cast<size_t>(TestExchangeLimit(kExchangeLimit));
    if (CountEntries(mFolders.game, limit) <= limit) return ProbeExchange() && MakeStaging();
    mJournal.method = Journal::Method::kFiles;
    for (const char* name : {kNewName, kOldName}) {
      if (mkdirat(mWork, name, 0700) != 0) {
        return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
      }
    }
    mFresh = openat(mWork, kNewName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (mFresh < 0) return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    return WriteJournalNow();
  }

  // Until the commit's record, nothing depends on the journal before the
  // flush that comes just before the exchange or the commit.
  bool WriteJournalNow(bool durable = false) {
    mJournal.receipt = mReceipt;
    if (int error = WriteJournal(mWork, mJournal, durable)) {
      return Fail(InstallStatus::kWriteFailed, mDestination.folder, error);
    }
    TestStopPoint("journal-written");
    return true;
  }

  bool Exchanging() const { return mJournal.method == Journal::Method::kExchange; }

  // The exchange is tried on two empty folders first: a file system that
  // cannot do it is found out before anything is written.
  bool ProbeExchange() {
    if (mkdirat(mWork, "probe-a", 0700) != 0 || mkdirat(mWork, "probe-b", 0700) != 0) {
      return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    }
    int error = 0;
    if (renameat2(mWork, "probe-a", mWork, "probe-b", RENAME_EXCHANGE) != 0) error = errno;
    unlinkat(mWork, "probe-a", AT_REMOVEDIR);
    unlinkat(mWork, "probe-b", AT_REMOVEDIR);
    if (error == 0) return true;
    if (error == EINVAL || error == ENOSYS || error == ENOTSUP) {
      mResult.status = InstallStatus::kDestinationUnsupported;
      mResult.subject = mDestination.folder;
      mResult.detail = ErrorText(error);
      return false;
    }
    return Fail(InstallStatus::kWriteFailed, mDestination.folder, error);
  }

  bool MakeStaging() {
    if (mkdirat(mWork, kStagingName, 0700) != 0) {
      return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    }
    mStaging = openat(mWork, kStagingName, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    struct stat status;
    if (mStaging < 0 || fstat(mStaging, &status) != 0) {
      return Fail(InstallStatus::kWriteFailed, mDestination.folder, errno);
    }
    mJournal.device = status.st_dev;
    mJournal.inode = status.st_ino;
    return WriteJournalNow();
  }

  // The payload is written while the game is walked on a second thread: its
  // unchanged files linked into the staging copy, or (for the per-file
  // commit) only checked. Each stops when the other fails.
  bool Write() {
    int game = mFolders.game;
    std::atomic<bool> stopLinking(false), linkFailed(false);
    InstallResult linking = mResult;
    bool linked = false;
    auto link = [&] {
      linked = Exchanging()
                   ? LinkUnchanged(game, mStaging, mPackage, &stopLinking, &mModes, &linking)
                   : CheckUnchanged(game, mPackage, &stopLinking, &linking);
      if (linked) TestStopPoint("linked");
      linkFailed = !linked;
    };
    std::thread worker;
    try {
      worker = std::thread(link);
    } catch (const std::system_error&) {
      link();  // no thread to be had: one after the other
    }
    WatchingObserver watching(mObserver, &linkFailed);
    PayloadTarget target{Exchanging() ? mStaging : mFresh, !Exchanging()};
    bool written = ExtractPayload(mPackage, target, &watching, &mResult, &mWritten, TestStopPoint);
    stopLinking = !written;
    if (worker.joinable()) worker.join();
    if (!linked && linking.status != InstallStatus::kCancelled) {
      mResult = linking;
      return false;
    }
    if (!written) return false;
    // The payload's folders are the staging copy's too, with the bill's modes.
    for (const BomEntry& entry : mPackage.bom.Entries()) {
      if (entry.type == EntryType::kDirectory) {
        mModes.push_back({entry.path, InstalledMode(entry.mode)});
      }
    }
    TestStopPoint("written");
    return true;
  }

  // Every entry of the bill is in the staging copy (or the work folder) as
  // the bill says; the files' digests were checked as they were written.
  bool Verify() {
    if (!Exchanging()) {
      if (!VerifyNewFiles(mFresh, mPackage, &mResult) ||
          !CheckLinksStayInsideGame(mFolders.game, mPackage, &mResult)) {
        return false;
      }
      TestStopPoint("verified");
      return true;
    }
    if (!FixFolderModes(mStaging, mModes, &mResult) ||
        !CheckLinksStayInside(mStaging, mPackage, &mResult)) {
      return false;
    }
    for (const BomEntry& entry : mPackage.bom.Entries()) {
      struct stat status;
      bool matches = fstatat(mStaging, entry.path.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0;
      if (matches) {
        switch (entry.type) {
          case EntryType::kDirectory:
            matches =
                S_ISDIR(status.st_mode) && (status.st_mode & 07777) == InstalledMode(entry.mode);
            break;
          case EntryType::kFile:
            matches = S_ISREG(status.st_mode) &&
                      (status.st_mode & 07777) == InstalledMode(entry.mode) &&
                      static_cast<uint64_t>(status.st_size) == entry.size && status.st_nlink == 1;
            break;
          case EntryType::kLink: {
            char target[4097];
            ssize_t length = readlinkat(mStaging, entry.path.c_str(), target, sizeof target - 1);
            matches = S_ISLNK(status.st_mode) && length >= 0 &&
                      entry.target == std::string(target, static_cast<size_t>(length));
            break;
          }
        }
      }
      if (!matches) {
        mResult.status = InstallStatus::kPackageDamaged;
        mResult.subject = mPackage.path;
        mResult.detail = PercentEncode(entry.path) + " was not written as its bill says";
        return false;
      }
    }
    TestStopPoint("verified");
    return true;
  }

  bool Receipt() {
    std::string text = ReceiptText(mPackage, mDestination.path, time(nullptr));
    // Flushed with what the install wrote, before the game is replaced.
    if (!PrepareReceipt(mReceipt, text, &mResult, false)) return false;
    TestStopPoint("receipt-prepared");
    return true;
  }

  bool Replace() {
    // The last moment to stop: the game must still be the one checked, and
    // what is written must be on the disk before it becomes the game.
    // Meanwhile, the game must be found closed.
    if (Cancelled() || !StillTheGame() || !FollowReceipt()) return false;
    InstallResult checking = mResult;
    bool closed = false;
    auto check = [&] { closed = CheckNotRunning(mPackage, &checking); };
    std::thread checker;
    try {
      checker = std::thread(check);
    } catch (const std::system_error&) {
      check();
    }
    int error = FlushWritten();
    if (checker.joinable()) checker.join();
    if (!closed) {
      mResult = checking;
      return false;
    }
    if (error != 0) return Fail(InstallStatus::kWriteFailed, mDestination.folder, error);
    TestStopPoint("synced");
    return Exchanging() ? Exchange() : Commit();
  }

  // The files written, the folders that name them, the journal and the
  // pending receipt, all at once; 0 or an errno value.
  int FlushWritten() {
    int root = Exchanging() ? mStaging : mFresh;
    std::vector<FlushPlace> places;
    for (const std::string& path : mWritten) places.push_back({root, path});
    if (Exchanging()) {
      std::vector<std::string> folders;
      for (const FolderMode& mode : mModes) folders.push_back(mode.path);
      std::sort(folders.begin(), folders.end());
      folders.erase(std::unique(folders.begin(), folders.end()), folders.end());
      for (const std::string& path : folders) places.push_back({root, path});
    } else {
      places.push_back({root, ""});  // new/ itself
    }
    places.push_back({mWork, kJournalName});
    places.push_back({mWork, ""});
    int receipts = -1;
    if (!PendingReceiptPlaces(mReceipt, &receipts, &places)) return errno;
    std::string failed;
    int error = Flush(places, &failed);
    close(receipts);
    return error;
  }

  bool Exchange() {
    if (renameat2(mFolders.folder, mDestination.name.c_str(), mWork, kStagingName,
                  RENAME_EXCHANGE) != 0) {
      return Fail(InstallStatus::kWriteFailed, mDestination.path, errno);
    }
    mCommitted = true;
    fsync(mFolders.folder);
    fsync(mWork);
    TestStopPoint("exchanged");
    return true;
  }

  // From the commit's record on, the game may change, and a later run that
  // finds the record finishes the commit.
  bool Commit() {
    mJournal.state = Journal::State::kCommitted;
    mJournal.ops = PlanCommit(mFolders.game, mPackage);
    if (!WriteJournalNow(true)) return false;
    mCommitted = true;
    TestStopPoint("committed");
    std::string failed;
    if (int error = ApplyCommit(mFolders.game, mWork, mJournal.ops, &failed)) {
      return Fail(InstallStatus::kWriteFailed, mDestination.path + "/" + PercentEncode(failed),
                  error);
    }
    TestStopPoint("applied");
    return true;
  }

  // The game's name in its folder still names the bundle that was checked
  // (which the user, or root, alone could have changed).
  bool StillTheGame() {
    struct stat named, checked;
    if (fstatat(mFolders.folder, mDestination.name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        fstat(mFolders.game, &checked) == 0 && named.st_dev == checked.st_dev &&
        named.st_ino == checked.st_ino) {
      return true;
    }
    return Refuse(&mResult, InstallStatus::kDestinationMissing, mDestination.path, "");
  }

  // The folders may have been moved since they were opened: the messages
  // and the receipt name the folder that is really updated.
  bool FollowReceipt() {
    std::string before = mDestination.path;
    FollowDestination(mFolders.folder, &mDestination, &mResult);
    if (mDestination.path == before) return true;
    DiscardReceipt(mReceipt);
    mReceipt = ReceiptPath(mPackage.identifier, mDestination.path);
    return Receipt() && (!Exchanging() || WriteJournalNow());
  }

  // The game is new from here on: what goes wrong now is noted, left for the
  // next run's recovery where it can be, and does not undo the install.
  void Finish() {
    Step(InstallStep::kFinish);
    if (int error = CommitReceipt(mReceipt)) {
      // The old copy goes, the journal stays: the next run puts the receipt
      // in place.
      AddNote(&mResult, ReceiptNotWritten(mReceipt, error));
      LeaveForReceipt(mWork);
      TestStopPoint("finished");
      return;
    }
    TestStopPoint("receipt-written");
    // Done: the old copy goes after, unless there is nobody to leave it to.
    OldCopy now;
    OldCopy* old = mLeft != nullptr ? mLeft : &now;
    old->Take(mFolders.folder, mDestination);
    if (mLeft == nullptr) {
      std::string left = now.RemoveNow();
      if (!left.empty()) AddNote(&mResult, left);
    }
    TestStopPoint("finished");
  }

  std::string mPackagePath;
  InstallObserver* mObserver;
  PackageTrust mTrust;
  OldCopy* mLeft;
  InstallResult mResult;
  Package mPackage;
  Destination mDestination;
  Recovery mRecovery = Recovery::kNothingLeft;
  std::vector<FolderMode> mModes;
  std::vector<std::string> mWritten;  // the files written, beneath the staging copy or new/
  std::string mReceipt;
  Journal mJournal;
  DestinationFolders mFolders;
  int mWork = -1;
  int mStaging = -1;
  int mFresh = -1;  // new/, for the per-file commit
  bool mWorkMade = false;
  bool mCommitted = false;  // the game may have changed
};

}  // namespace

InstallResult RunInstall(const std::string& packagePath, InstallObserver* observer,
                         const PackageTrust& trust, OldCopy* left) {
  // A file-size limit (ulimit -f) answers EFBIG, told as such, rather than
  // killing the install half way.
  struct sigaction ignore = {}, previous;
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  bool ignoring = sigaction(SIGXFSZ, &ignore, &previous) == 0;
  InstallResult result = InstallRun(packagePath, observer, trust, left).Run();
  if (ignoring) sigaction(SIGXFSZ, &previous, nullptr);
  return result;
}
