// The string object behind CFStringRef, for the other files of this layer.
#pragma once

#include <CoreFoundation/CFString.h>

#include <string>

#include "CFRuntime.h"

struct __CFString : __CFObject {
  explicit __CFString(std::string utf8) : __CFObject("CFString"), text(std::move(utf8)) {}
  std::string Describe() const override { return text; }

  // Always well-formed UTF-8.
  std::string text;
};

// A new string of well-formed UTF-8 text (the caller has checked it).
CFStringRef __CFStringCreateWithUTF8(std::string utf8);
// The text of a string, or null when the reference is not a string.
const std::string* __CFStringGetUTF8(CFStringRef string);
