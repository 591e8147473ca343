// What the install engine tells a front end: the named steps it goes
// through, its progress, and the result that says what failed and what to do.
// The command-line form prints these; a windowed form shows them.
#pragma once

#include <cstdint>
#include <string>

#include "PackageSigner.h"

// The steps of an install, in the order they run. Cancel is honoured until
// kReplace begins; from then on the install runs to its end.
enum class InstallStep {
  kReadPackage,       // the package's Info.plist, bill of materials and payload
  kFindDestination,   // the hand-off files name the game, a bundle of the right kind
  kRecover,           // what an interrupted install left is finished or cleared
  kCheckDestination,  // the game is older than the update, complete, writable, not running
  kPrepare,           // a work folder beside the game, on its file system
  kWrite,             // the staging copy: the payload's files written, the others hard-linked
  kVerify,            // the staging copy is checked against the bill of materials
  kReplace,           // the staging copy and the game are exchanged in one step
  kFinish,            // the receipt is written and the old copy removed
};

// A stable name of each step, for logs and scripts ("write", "replace").
const char* InstallStepName(InstallStep step);

enum class InstallStatus {
  kInstalled,               // the update was applied
  kFinishedInterrupted,     // an interrupted install had already replaced the game; now finished
  kCancelled,               // the user cancelled; nothing changed
  kPackageUnreadable,       // subject: the package; detail: why
  kPackageDamaged,          // the payload does not match its bill of materials; detail: where
  kPackageUnsafe,           // an entry would write outside the game or is of a refused kind
  kHandOffMissing,          // subject: the hand-off file that is missing
  kHandOffUntrusted,        // subject: the hand-off file; detail: what is wrong with it
  kDestinationMissing,      // subject: the named game
  kDestinationIsLink,       // subject: the named game, a symbolic link
  kDestinationWrongApp,     // subject: the named item; detail: what it is
  kDestinationUpToDate,     // subject: the game; detail: its version
  kDestinationIncomplete,   // subject: the game; detail: the missing resource
  kDestinationNotWritable,  // subject: the folder; detail: its owner
  kDestinationReadOnly,     // subject: the folder on a read-only file system
  kDestinationUnsupported,  // subject: the folder whose file system cannot exchange folders
  kDestinationBusy,         // another install is at work on this folder
  kGameRunning,             // the game is running
  kDiskFull,                // subject: the folder that ran out of space
  kWriteFailed,             // subject: what could not be written or removed; detail: why
  kDestinationUntrusted,    // subject: a folder another user could change; detail: its owner, how
  kDestinationPathHasLink,  // subject: the symbolic link on the way to the game
  kDestinationVersionUnknown,  // subject: the game; detail: what its version says
  kHandOffOtherUser,           // subject: the hand-off file; detail: the user it belongs to
  kFileTooLarge,               // subject: the file; a file-size limit (ulimit -f) stopped it
  kDiskError,                  // subject: what could not be read or written; detail: the error
  kTooManyFiles,               // subject: what could not be opened; detail: the error
  kPackageUntrusted,           // not signed by a trusted key, or changed since; detail: how
  kPackageMissing,             // subject: the package path, where there is nothing
};

struct InstallResult {
  InstallStatus status = InstallStatus::kInstalled;
  InstallStep step = InstallStep::kReadPackage;  // the step it ended in
  std::string subject;
  std::string detail;
  std::string destination;  // the game's path, once it is known
  std::string version;      // the package's version, once it is known

  bool Succeeded() const {
    return status == InstallStatus::kInstalled || status == InstallStatus::kFinishedInterrupted;
  }
};

// A stable name of each status ("destination-not-writable"), for scripts.
const char* InstallStatusName(InstallStatus status);

// Sets the result's status, subject and detail; answers false, so that a
// check can end with `return Refuse(…)`.
bool Refuse(InstallResult* result, InstallStatus status, const std::string& subject,
            const std::string& detail);

// The status of a failure with the errno value `error`, which is `otherwise`
// unless the error says what it is: a full disk, a file-size limit, a disk
// that failed, too many open files.
InstallStatus StatusForError(int error, InstallStatus otherwise);
// Refuse with StatusForError and the error's text as the detail; a full disk
// is told as the game's (the destination's) disk.
bool RefuseWithError(InstallResult* result, InstallStatus otherwise, const std::string& subject,
                     int error);
// Adds a note of something that went wrong without failing the install (its
// detail, which a successful install shows as a note).
void AddNote(InstallResult* result, const std::string& note);

// Told of the install as it goes; every call comes on the thread that runs it.
class InstallObserver {
 public:
  virtual ~InstallObserver() = default;
  virtual void StepStarted(InstallStep step) {}
  // The package has been read: who signed it.
  virtual void PackageRead(const PackageSigner& signer) {}
  // Bytes of the payload written so far, of the total, and the file being written.
  virtual void Progress(uint64_t done, uint64_t total, const std::string& file) {}
  // Asked between steps and between blocks of data, until kReplace begins.
  virtual bool CancelRequested() { return false; }
};
