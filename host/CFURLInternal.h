// The URL object behind CFURLRef, for the other files of this layer.
#pragma once

#include <CoreFoundation/CFURL.h>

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
};

namespace host {

// The path's bytes, NUL-terminated, valid while the URL lives.
const char* URLGetPOSIXPath(CFURLRef url);
// A URL straight from path bytes; null when they are not valid UTF-8.
CFURLRef URLCreateWithPOSIXPath(const char* path, Boolean isDirectory);

// The path made absolute against the current directory, with "." and ".."
// and repeated '/' resolved lexically; nothing when it cannot be made so.
std::optional<std::string> NormalisePath(const std::string& path);

}  // namespace host
