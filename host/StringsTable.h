// Strings tables (Localizable.strings and the like): the old-style text form
// `"key" = "value";` in UTF-8 or UTF-16 with a BOM, or an XML property list
// dictionary of strings.
#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

using StringsTable = std::map<std::string, std::string>;

// Files larger than this read as an empty table.
constexpr size_t kStringsTableMaxBytes = 4 << 20;

namespace host {

// Parses the file's bytes into `table`. Malformed input stops the parse where
// it goes wrong; what was read before stays. False when the parse stopped early.
bool ParseStringsTable(std::string_view bytes, StringsTable& table);

}  // namespace host
