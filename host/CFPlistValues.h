// The minimal value types that an Info.plist may hold besides strings and
// Booleans: numbers, arrays, dictionaries, data and dates. Read-only.
#pragma once

#include <plist/plist.h>

#include <map>
#include <string>
#include <vector>

#include "CFRuntime.h"

struct __CFNumber : __CFObject {
  __CFNumber() : __CFObject("CFNumber") {}
  std::string Describe() const override;
  bool isReal = false;
  // The integer's bits are an unsigned value from 2^63 up.
  bool isUnsigned = false;
  long long integer = 0;
  double real = 0;
};

struct __CFArray : __CFObject {
  __CFArray() : __CFObject("CFArray") {}
  ~__CFArray() override;
  std::string Describe() const override;
  std::vector<CFTypeRef> items;  // owned
};

struct __CFDictionary : __CFObject {
  __CFDictionary() : __CFObject("CFDictionary") {}
  ~__CFDictionary() override;
  std::string Describe() const override;
  // The value of a key, not retained; null when absent.
  CFTypeRef Find(const std::string& key) const;
  std::map<std::string, CFTypeRef> entries;  // values owned
};

struct __CFData : __CFObject {
  __CFData() : __CFObject("CFData") {}
  std::string Describe() const override;
  std::string bytes;
};

struct __CFDate : __CFObject {
  __CFDate() : __CFObject("CFDate") {}
  std::string Describe() const override;
  double secondsSince2001 = 0;
};

CFTypeID __CFDictionaryTypeID();

// A Core Foundation value for a libplist node, or null for a node of no
// such form (a string that is not UTF-8, a UID). Entries of that kind are
// left out of their container. With `immortal` the whole tree is made
// immortal, for values owned by an immortal bundle.
CFTypeRef __CFCreateFromPropertyList(plist_t node, bool immortal);
