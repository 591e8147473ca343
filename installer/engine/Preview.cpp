// Finding and checking the game as an install would, read-only.
#include "Preview.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "DestinationCheck.h"
#include "FileAccess.h"
#include "HandOff.h"

// Runs the install's checks in order and returns at the first refusal, with result.step naming the
// stage reached. The folder is opened read-only and closed again.
InstallResult PreviewInstall(const Package& package, InstallPreview* preview) {
  InstallResult result;
  result.version = package.version;
  result.step = InstallStep::kFindDestination;
  Destination destination;
  if (!ReadHandOff(package.handOff, &destination, &result)) return result;
  result.destination = destination.path;
  int folder = open(destination.folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folder < 0) {
    struct stat status;
    // A folder that exists but may not be opened is reported with its owner's name; if stat fails
    // as well, the game counts as missing.
    if (errno == EACCES && stat(destination.folder.c_str(), &status) == 0) {
      Refuse(&result, InstallStatus::kDestinationNotWritable, destination.folder,
             OwnerName(status.st_uid));
    } else {
      Refuse(&result, InstallStatus::kDestinationMissing, destination.path, "");
    }
    return result;
  }
  // The preview's destination is filled in only after the identity check, so a refusal by
  // CheckDestination still leaves the game's path and version to show.
  if (CheckIdentity(package, destination, folder, &result)) {
    preview->destination = destination.path;
    preview->gameVersion = GameVersionText(destination);
    result.step = InstallStep::kCheckDestination;
    CheckDestination(package, destination, folder, &result);
  }
  close(folder);
  return result;
}
