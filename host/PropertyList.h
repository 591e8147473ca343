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

// True when the bytes nest no deeper than maxDepth (and, for a binary list,
// are consistent enough to walk). Checks only what libplist would trip on.
bool __CFPropertyListWithinLimits(std::string_view bytes, size_t maxDepth = kPropertyListMaxDepth);

// The parsed list (free it with plist_free), or null when refused or malformed.
plist_t __CFParsePropertyList(std::string_view bytes);
