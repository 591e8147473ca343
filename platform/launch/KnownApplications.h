// The application bundles Launch Services knows: the platform's own
// programs (the installer among them) and the .app bundles of the
// Applications folders.
#pragma once

#include <string>
#include <vector>

// The .app bundles of the local and the user's Applications folders, directly
// in them or in a plain folder there; a bundle is never looked into.
std::vector<std::string> ApplicationsFolderBundles();

// The platform's own programs: the .app bundles beside the running program's
// bundle, where the build puts them and where an install puts them.
std::vector<std::string> PlatformProgramBundles();
