// The URL object behind CFURLRef, for the other files of this layer.
#pragma once

#include <CoreFoundation/CFURL.h>
#include <sys/stat.h>

#include <optional>
#include <string>

#include "CFRuntime.h"

struct __CFURL : host::Object {
  __CFURL(std::string absolutePath, bool directory)
      : host::Object("CFURL"), path(std::move(absolutePath)), isDirectory(directory) {}
  std::string Describe() const override;

  // Absolute, lexically normalised, no trailing '/' but for "/"; UTF-8.
  std::string path;
  bool isDirectory;
  // What the look that found the item saw of it (lstat), for a URL that a
  // lookup made: while the URL lives, the File Manager's first look at the
  // item through it is answered from this one.
  std::optional<struct stat> seen;
};

namespace host {

// The path's bytes, NUL-terminated, valid while the URL lives.
const char* URLGetPOSIXPath(CFURLRef url);
// A URL straight from path bytes; null when they are not valid UTF-8.
CFURLRef URLCreateWithPOSIXPath(const char* path, Boolean isDirectory);
// Notes, and answers, what the look that found a URL's item saw of it; null
// when the URL was not made by such a look (or is no URL).
void URLNoteSeen(CFURLRef url, const struct stat& status);
const struct stat* URLSeenStatus(CFURLRef url);

// The path made absolute against the current directory, with "." and ".."
// and repeated '/' resolved lexically; nothing when it cannot be made so.
std::optional<std::string> NormalisePath(const std::string& path);

}  // namespace host
