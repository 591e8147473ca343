// The URL object behind CFURLRef, for the other files of this layer.
#pragma once

#include <CoreFoundation/CFURL.h>

#include <optional>
#include <string>

#include "CFRuntime.h"

struct __CFURL : __CFObject {
  __CFURL(std::string absolutePath, bool directory)
      : __CFObject("CFURL"), path(std::move(absolutePath)), isDirectory(directory) {}
  std::string Describe() const override;

  // Absolute, lexically normalised, no trailing '/' but for "/"; UTF-8.
  std::string path;
  bool isDirectory;
};

// The path made absolute against the current directory, with "." and ".."
// and repeated '/' resolved lexically; nothing when it cannot be made so.
std::optional<std::string> __CFNormalisePath(const std::string& path);
