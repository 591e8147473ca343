// The nib reader, on any text.
#include <cstddef>
#include <cstdint>

#include "toolbox/NibReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  NibDocument document;
  std::string why;
  ReadNibText(std::string(reinterpret_cast<const char*>(data), size), &document, &why);
  return 0;
}
