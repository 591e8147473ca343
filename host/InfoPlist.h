// A bundle's Contents/Info.plist, read with the size and nesting limits.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <string>

// An Info.plist larger than this is taken as absent: a guard against memory
// exhaustion only, far above any real one (the nesting is what libplist
// trips on, and that is checked apart).
constexpr size_t kInfoPlistMaxBytes = 16 << 20;

namespace host {

// Whether the file was there at all: a bundle folder is proven to exist by
// an Info.plist found in it, readable or not.
enum class InfoPlistFound { kNoFile, kFile };

// The Info.plist dictionary of the bundle folder (free it with plist_free);
// null when it is missing, too big, too deep, malformed or not a dictionary.
// The lists read last are kept: the same file read again, unchanged, costs
// one stat instead of a read and a parse (the choose dialog, the checks of
// the chosen copy and the process list all read the same few).
plist_t ReadInfoPlist(const std::string& bundlePath, InfoPlistFound* found = nullptr);

}  // namespace host
