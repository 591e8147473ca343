// Reads a package's payload (pax, gzip, through libarchive) entry by entry,
// checking every entry against the bill of materials before anything of it
// is used: its name, type, mode, size and link target, and, once its data
// has been read, the data's SHA-256. Nothing the bill does not list gets
// through, nothing it lists may be missing, and nothing is read twice.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <set>
#include <string>

#include "BillOfMaterials.h"
#include "InstallResult.h"

struct archive;
struct archive_entry;

class PayloadReader {
 public:
  explicit PayloadReader(const BillOfMaterials& bom);
  ~PayloadReader();
  PayloadReader(const PayloadReader&) = delete;
  PayloadReader& operator=(const PayloadReader&) = delete;

  // Opens the payload file (a regular file, never blocking) or bytes in memory.
  bool Open(const std::string& path, InstallResult* result);
  bool OpenMemory(const void* bytes, size_t size, InstallResult* result);

  enum class Next { kEntry, kEnd, kFailed };
  // The next entry and the bill's line for it. At the end, every entry of
  // the bill must have been seen; kFailed sets the result.
  Next NextEntry(const BomEntry** bomEntry, archive_entry** entry, InstallResult* result);

  // The current file's data, block by block, to `sink` (false from the sink
  // stops with the result it set). Checks its size and digest at the end.
  bool ReadData(const std::function<bool(const void*, size_t)>& sink, InstallResult* result);

 private:
  bool Damaged(InstallResult* result, const std::string& detail);
  bool Unsafe(InstallResult* result, const std::string& detail);

  const BillOfMaterials& mBom;
  struct archive* mArchive;
  int mFile = -1;
  std::set<std::string> mSeen;
  const BomEntry* mCurrent = nullptr;
};
