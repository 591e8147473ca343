// The game to update, as the hand-off files name it. Anyone on the machine
// may have written those files, so nothing in them is taken on trust: each
// must be a regular file with one name, holding exactly one clean line.
#pragma once

#include <string>

#include "InstallResult.h"
#include "Package.h"

struct Destination {
  std::string folder;  // absolute, no trailing '/' but for "/"
  std::string name;    // the bundle's name in that folder, "….app"
  std::string path;    // folder and name joined
};

// False, with the result's status, subject and detail set, when the files
// are missing, untrustworthy, or name no usable place.
bool ReadHandOff(const HandOffDeclaration& handOff, Destination* destination,
                 InstallResult* result);
