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

// The Info.plist dictionary of the bundle folder (free it with plist_free);
// null when it is missing, too big, too deep, malformed or not a dictionary.
plist_t ReadInfoPlist(const std::string& bundlePath);

}  // namespace host
