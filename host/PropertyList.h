// Reading property lists (XML or binary) through libplist, with the limits
// checked on the raw bytes first: libplist follows nesting by recursion and
// copies shared binary objects, so a small hostile file could otherwise
// exhaust the stack or the memory.
#pragma once

#include <plist/plist.h>

#include <cstddef>
#include <string>
#include <string_view>

constexpr size_t kPropertyListMaxDepth = 512;
// Nodes a binary list may expand to once its shared objects are copied.
constexpr size_t kPropertyListMaxNodes = 1 << 20;

namespace host {

// True when the bytes nest no deeper than maxDepth (and, for a binary list,
// are consistent enough to walk). Checks only what libplist would trip on.
bool PropertyListWithinLimits(std::string_view bytes, size_t maxDepth = kPropertyListMaxDepth);

// The text of an XML list as UTF-8: UTF-16 with a byte-order mark, or
// without one (as the XML declaration says), is converted, and a UTF-8
// byte-order mark left out. False for UTF-16 cut short or broken.
bool PropertyListTextAsUTF8(std::string_view bytes, std::string& utf8);

// The parsed list (free it with plist_free), or null when refused or
// malformed. XML lists may be in UTF-8 or UTF-16, with or without a
// byte-order mark.
plist_t ParsePropertyList(std::string_view bytes);

}  // namespace host
