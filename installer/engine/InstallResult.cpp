// The stable names of the engine's steps and statuses, and refusals.
#include "InstallResult.h"

#include <cerrno>

#include "FileAccess.h"

// The switch has no default, which lets a compiler warn when a new step lacks a name; "?" answers
// a value outside the enumeration. The strings are literals, so callers may keep the pointer and
// must not free it.
const char* InstallStepName(InstallStep step) {
  switch (step) {
    case InstallStep::kReadPackage:
      return "read-package";
    case InstallStep::kFindDestination:
      return "find-destination";
    case InstallStep::kCheckDestination:
      return "check-destination";
    case InstallStep::kRecover:
      return "recover";
    case InstallStep::kPrepare:
      return "prepare";
    case InstallStep::kWrite:
      return "write";
    case InstallStep::kVerify:
      return "verify";
    case InstallStep::kReplace:
      return "replace";
    case InstallStep::kFinish:
      return "finish";
  }
  return "?";
}

const char* InstallStatusName(InstallStatus status) {
  switch (status) {
    case InstallStatus::kInstalled:
      return "installed";
    // Succeeded() counts this status as a success too, so a script that looks for "installed"
    // alone would miss it.
    case InstallStatus::kFinishedInterrupted:
      return "finished-interrupted";
    case InstallStatus::kCancelled:
      return "cancelled";
    case InstallStatus::kPackageUnreadable:
      return "package-unreadable";
    case InstallStatus::kPackageDamaged:
      return "package-damaged";
    case InstallStatus::kPackageUnsafe:
      return "package-unsafe";
    case InstallStatus::kHandOffMissing:
      return "hand-off-missing";
    case InstallStatus::kHandOffUntrusted:
      return "hand-off-untrusted";
    case InstallStatus::kDestinationMissing:
      return "destination-missing";
    case InstallStatus::kDestinationIsLink:
      return "destination-is-link";
    case InstallStatus::kDestinationWrongApp:
      return "destination-wrong-app";
    case InstallStatus::kDestinationUpToDate:
      return "destination-up-to-date";
    case InstallStatus::kDestinationIncomplete:
      return "destination-incomplete";
    case InstallStatus::kDestinationNotWritable:
      return "destination-not-writable";
    case InstallStatus::kDestinationReadOnly:
      return "destination-read-only";
    case InstallStatus::kDestinationUnsupported:
      return "destination-unsupported";
    case InstallStatus::kDestinationBusy:
      return "destination-busy";
    case InstallStatus::kGameRunning:
      return "game-running";
    case InstallStatus::kDiskFull:
      return "disk-full";
    case InstallStatus::kWriteFailed:
      return "write-failed";
    case InstallStatus::kDestinationUntrusted:
      return "destination-untrusted";
    case InstallStatus::kDestinationPathHasLink:
      return "destination-path-has-link";
    case InstallStatus::kDestinationVersionUnknown:
      return "destination-version-unknown";
    case InstallStatus::kHandOffOtherUser:
      return "hand-off-other-user";
    case InstallStatus::kFileTooLarge:
      return "file-too-large";
    case InstallStatus::kDiskError:
      return "disk-error";
    case InstallStatus::kTooManyFiles:
      return "too-many-files";
    case InstallStatus::kPackageUntrusted:
      return "package-untrusted";
    case InstallStatus::kPackageMissing:
      return "package-missing";
  }
  return "?";
}

// Replaces whatever the three fields held, notes included, and leaves step, destination and
// version alone, so the result still tells where the run ended. The strings come by reference and
// subject is assigned before detail: a detail that refers to the result's own subject would be
// read after it was overwritten.
bool Refuse(InstallResult* result, InstallStatus status, const std::string& subject,
            const std::string& detail) {
  result->status = status;
  result->subject = subject;
  result->detail = detail;
  return false;
}

InstallStatus StatusForError(int error, InstallStatus otherwise) {
  switch (error) {
    case ENOSPC:
    // A user's quota that is used up is told as a full disk.
    case EDQUOT:
      return InstallStatus::kDiskFull;
    // RunInstall ignores SIGXFSZ, so that a write beyond the file-size limit comes back with this
    // error instead of a signal.
    case EFBIG:
      return InstallStatus::kFileTooLarge;
    case EIO:
      return InstallStatus::kDiskError;
    // EMFILE is the limit of this process, ENFILE that of the whole system; both get one status.
    case EMFILE:
    case ENFILE:
      return InstallStatus::kTooManyFiles;
    default:
      return otherwise;
  }
}

bool RefuseWithError(InstallResult* result, InstallStatus otherwise, const std::string& subject,
                     int error) {
  // With kWriteFailed as `otherwise`, ENOSPC becomes kDiskFull and the subject given is dropped
  // for the destination, whereas EACCES stays kWriteFailed and keeps its subject. The destination
  // is empty until ReadHandOff has succeeded.
  InstallStatus status = StatusForError(error, otherwise);
  return Refuse(result, status, status == InstallStatus::kDiskFull ? result->destination : subject,
                ErrorText(error));
}

void AddNote(InstallResult* result, const std::string& note) {
  // Notes add up: "a" and then "b" read "a; b", with no separator before the first. The status is
  // not touched, so Succeeded() answers as before. An empty note would still add a separator,
  // which is why a caller tests for one first.
  result->detail += (result->detail.empty() ? "" : "; ") + note;
}
