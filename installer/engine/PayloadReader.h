// Reads a package's payload (pax, gzip, through libarchive) entry by entry,
// checking every entry against the bill of materials before anything of it
// is used: its name, type, mode, size and link target, and each file's
// SHA-256, taken on a second thread as its data is handed on and compared
// by the payload's end. Nothing the bill does not list gets through, nothing
// it lists may be missing, and nothing is read twice. The payload file's own
// SHA-256 is taken as libarchive reads it, and checked against the
// manifest's at its end: before anything it holds is used for good, since
// nothing of the game changes until the install's last step.
#pragma once

#include <archive.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "BillOfMaterials.h"
#include "InstallResult.h"
#include "PackageFolder.h"
#include "PipelinedDigest.h"

struct archive_entry;

class PayloadReader {
 public:
  explicit PayloadReader(const BillOfMaterials& bom);
  ~PayloadReader();
  PayloadReader(const PayloadReader&) = delete;
  PayloadReader& operator=(const PayloadReader&) = delete;

  // Reads the package's payload file from its start (the file stays the
  // package's), or bytes in memory.
  bool Open(const PackageArchive& payload, InstallResult* result);
  bool OpenMemory(const void* bytes, size_t size, InstallResult* result);

  enum class Next { kEntry, kEnd, kFailed };
  // The next entry and the bill's line for it. At the end, every entry of
  // the bill must have been seen, and every file's data must have had its
  // digest; kFailed sets the result.
  Next NextEntry(const BomEntry** bomEntry, archive_entry** entry, InstallResult* result);

  // The current file's data, block by block, to `sink` (false from the sink
  // stops with the result it set). Checks its size at the end; its digest is
  // checked by the payload's.
  bool ReadData(const std::function<bool(const void*, size_t)>& sink, InstallResult* result);

 private:
  bool Damaged(InstallResult* result, const std::string& detail);
  bool Unsafe(InstallResult* result, const std::string& detail);
  static la_ssize_t ReadBlock(struct archive*, void* reader, const void** block);
  // The rest of the file read, and its digest compared with the manifest's.
  bool FinishFile(InstallResult* result);

  const BillOfMaterials& mBom;
  struct archive* mArchive;
  std::string mExpected;  // the payload file's digest, when there is one to compare with
  // The payload file, read ahead and digested.
  std::unique_ptr<PipelinedDigest> mFileDigest;
  // The files' data, each file a message, and the files in the order read.
  std::unique_ptr<PipelinedDigest> mDataDigest;
  std::vector<const BomEntry*> mFiles;
  std::set<std::string> mSeen;
  const BomEntry* mCurrent = nullptr;
};
