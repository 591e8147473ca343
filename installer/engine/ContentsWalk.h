// Every file under a package's Contents/, found without following a link:
// what signing lists in the manifest and what the installer checks against
// it.
#pragma once

#include <functional>
#include <string>

enum class WalkEnd {
  kDone,        // every file was visited
  kStopped,     // the visitor stopped the walk
  kUnreadable,  // a folder or an entry could not be read; detail says which
  kUnsafe,      // a symbolic link, a device, a pipe or a socket, or too many entries
};

// Visits each regular file below the open folder `contents` but the manifest
// and its signature, with the folder that holds it, its name there and its
// path relative to Contents/, folders in name order. The visitor answers
// false to stop. detail names the entry ("Contents/Info.plist is a
// symbolic link") when the walk ends otherwise.
WalkEnd WalkContents(int contents,
                     const std::function<bool(int folder, const std::string& name,
                                              const std::string& relative)>& visit,
                     std::string* detail);
