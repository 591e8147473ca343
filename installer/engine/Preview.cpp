// Finding and checking the game as an install would, read-only.
#include "Preview.h"

#include "DestinationCheck.h"
#include "DestinationFolder.h"
#include "HandOff.h"

// Finds the destination, confirms that it is the package's game, then checks it, stopping at the
// first failure.
InstallResult PreviewInstall(const Package& package, InstallPreview* preview) {
  InstallResult result;
  result.version = package.version;
  result.step = InstallStep::kFindDestination;
  Destination destination;
  DestinationFolders folders;
  if (!ReadHandOff(package.handOff, &destination, &result) ||
      !OpenDestination(&destination, &folders, &result) ||
      !CheckIdentity(package, destination, folders, &result)) {
    return result;
  }
  // Reached only when the three calls above succeed; otherwise the preview is left as the caller
  // gave it.
  preview->destination = destination.path;
  preview->gameVersion = GameVersionText(folders.game);
  result.step = InstallStep::kCheckDestination;
  CheckDestination(package, destination, folders, &result);
  return result;
}
