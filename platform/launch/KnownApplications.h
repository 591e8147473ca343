// The application bundles Launch Services knows: the platform's own
// programs (the installer among them) and the .app bundles of the
// Applications folders.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "files/OfferedListing.h"

// Applications folders by path, each with its listing as it was read.
using FolderListings = std::vector<std::pair<std::string, OfferedListing>>;

// The .app bundles of the local and the user's Applications folders, directly
// in them or in a plain folder there; a bundle is never looked into. With
// listings, the listing of each Applications folder that was read whole is
// kept there, the local folder's first.
std::vector<std::string> ApplicationsFolderBundles(FolderListings* listings = nullptr);

// The platform's own programs: the .app bundles beside the running program's
// bundle, where the build puts them and where an install puts them.
std::vector<std::string> PlatformProgramBundles();
