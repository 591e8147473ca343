// Reading an installer package: its Info.plist, its bill of materials and
// the checks on every entry of its payload, with the payload's data read and
// digested as an install reads it (nothing is written). The input holds the
// three parts in that order, each ended by a line "--8<--".
#include "Package.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "Parts.h"
#include "PayloadReader.h"
#include "Scratch.h"

namespace {

const std::string& PackagePath() {
  static const std::string folder = [] {
    std::string path = FuzzScratchFolder() + "/Update.pkg";
    std::filesystem::create_directories(path + "/Contents");
    return path;
  }();
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view rest(reinterpret_cast<const char*>(data), size);
  std::string_view info = FuzzPart(rest);
  std::string_view bomText = FuzzPart(rest);
  std::string_view payload = rest;

  Package package;
  InstallResult result;
  package.path = PackagePath();
  ParsePackageInfo(std::string(info), &package, &result);

  BillOfMaterials bom;
  std::string why;
  if (!ParseBillOfMaterials(bomText, &bom, &why)) return 0;
  PayloadReader reader(bom);
  if (!reader.OpenMemory(payload.data(), payload.size(), &result)) return 0;
  for (;;) {
    const BomEntry* listed = nullptr;
    archive_entry* entry = nullptr;
    if (reader.NextEntry(&listed, &entry, &result) != PayloadReader::Next::kEntry) break;
    if (!reader.ReadData([](const void*, size_t) { return true; }, &result)) break;
  }
  return 0;
}
