// The publishers' keys an installer trusts: the minisign public keys
// ("*.pub") in a folder that belongs to the installer as installed,
// Contents/Resources/TrustedKeys/ of its own bundle. A key counts only when
// nobody but root or the user who runs the installer could have put it
// there: its file, the folder and every folder above it up to / must belong
// to one of them and must not be writable by group or others (a folder above
// that has the sticky bit may be, as /tmp is: nobody else can rename or
// remove what is in it).
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "Minisign.h"

inline constexpr const char* kTrustedKeysFolder = "Contents/Resources/TrustedKeys";

// The folder of the running program's bundle; empty when the program lies
// in no bundle.
std::string InstallerTrustedKeysFolder();

// The keys of the folder. False, with why, when the folder cannot be
// trusted at all; a key file that cannot be trusted or read is left out and
// its name and the reason added to `skipped`.
bool ReadTrustedKeys(const std::string& folder, std::vector<MinisignPublicKey>* keys,
                     std::vector<std::string>* skipped, std::string* why);

// Whether a file or folder with this status could have been written only by
// root or the user `self`; false, with why, when not. `folderAbove` allows
// the sticky bit's exception.
bool OnlyOwnerMayWrite(const struct stat& status, uid_t self, bool folderAbove, std::string* why);
