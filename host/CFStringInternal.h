// The string object behind CFStringRef, for the other files of this layer.
#pragma once

#include <CoreFoundation/CFString.h>

#include <string>

#include "CFRuntime.h"

struct __CFString : host::Object {
  explicit __CFString(std::string utf8) : host::Object("CFString"), text(std::move(utf8)) {}
  std::string Describe() const override { return text; }

  // Always well-formed UTF-8.
  std::string text;
};

namespace host {

// A new string of well-formed UTF-8 text (the caller has checked it).
CFStringRef StringCreateWithUTF8(std::string utf8);
// The text of a string, or null when the reference is not a string.
const std::string* StringGetUTF8(CFStringRef string);

}  // namespace host
