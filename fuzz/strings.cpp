// The strings-table parser, on any bytes (old-style text in UTF-8 or UTF-16,
// or an XML property list).
#include <cstddef>
#include <cstdint>

#include "StringsTable.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  StringsTable table;
  host::ParseStringsTable(std::string_view(reinterpret_cast<const char*>(data), size), table);
  return 0;
}
