// The version-text packer, on any text.
#include <cstddef>
#include <cstdint>

#include "VersionNumber.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  host::PackVersionNumber(std::string_view(reinterpret_cast<const char*>(data), size));
  return 0;
}
