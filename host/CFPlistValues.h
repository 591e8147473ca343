// The minimal value types that an Info.plist may hold besides strings and
// Booleans: numbers, arrays, dictionaries, data and dates. Read-only.
#pragma once

#include <plist/plist.h>

#include <map>
#include <string>
#include <vector>

#include "CFRuntime.h"

namespace host {

struct Number : Object {
  Number() : Object("CFNumber") {}
  std::string Describe() const override;
  bool isReal = false;
  // The integer's bits are an unsigned value from 2^63 up.
  bool isUnsigned = false;
  long long integer = 0;
  double real = 0;
};

struct Array : Object {
  Array() : Object("CFArray") {}
  ~Array() override;
  std::string Describe() const override;
  std::vector<CFTypeRef> items;  // owned
};

}  // namespace host

struct __CFDictionary : host::Object {
  __CFDictionary() : host::Object("CFDictionary") {}
  ~__CFDictionary() override;
  std::string Describe() const override;
  // The value of a key, not retained; null when absent.
  CFTypeRef Find(const std::string& key) const;
  std::map<std::string, CFTypeRef> entries;  // values owned
};

namespace host {

struct Data : Object {
  Data() : Object("CFData") {}
  std::string Describe() const override;
  std::string bytes;
};

struct Date : Object {
  Date() : Object("CFDate") {}
  std::string Describe() const override;
  double secondsSince2001 = 0;
};

CFTypeID DictionaryTypeID();

// A Core Foundation value for a libplist node, or null for a node of no
// such form (a string that is not UTF-8, a UID). Entries of that kind are
// left out of their container. With `immortal` the whole tree is made
// immortal, for values owned by an immortal bundle.
CFTypeRef CreateFromPropertyList(plist_t node, bool immortal);

}  // namespace host
