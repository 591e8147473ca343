// The bill of materials: every entry of a package's payload with its type,
// mode, size and SHA-256. A text file, one entry a line after the header:
//
//   bill-of-materials 1
//   d 0755 0 - Contents
//   f 0644 1234 <64 hex digits> Contents/Info.plist
//   l 0777 9 - Contents/Resources/Current Versions/A
//
// Type d (folder), f (file) or l (symbolic link, its target last); mode as
// four octal digits without set-user-ID, set-group-ID or sticky bits; size in
// bytes (a link's: its target's); names percent-encoded (PayloadPath.h).
// Every folder that holds an entry is itself an entry, listed before it.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

enum class EntryType { kDirectory, kFile, kLink };

struct BomEntry {
  std::string path;  // relative to the bundle folder (PayloadPath.h)
  EntryType type = EntryType::kFile;
  mode_t mode = 0;  // permission bits only
  uint64_t size = 0;
  std::string sha256;  // files only
  std::string target;  // links only
};

class BillOfMaterials {
 public:
  // Adds an entry after checking it against those already there; false, with
  // why, when it breaks a rule.
  bool Add(BomEntry entry, std::string* why);
  const BomEntry* Find(std::string_view path) const;

  const std::vector<BomEntry>& Entries() const { return mEntries; }
  // The sum of the files' sizes: what the install writes.
  uint64_t FileBytes() const { return mFileBytes; }

 private:
  std::vector<BomEntry> mEntries;
  std::map<std::string, size_t, std::less<>> mIndex;
  uint64_t mFileBytes = 0;
};

// The largest bill of materials read, and the most entries it may list.
constexpr size_t kBillOfMaterialsMaxBytes = 64 << 20;
constexpr size_t kBillOfMaterialsMaxEntries = 1 << 20;

// False, with why (naming the line), when the text breaks any rule.
bool ParseBillOfMaterials(std::string_view text, BillOfMaterials* bom, std::string* why);
std::string FormatBillOfMaterials(const BillOfMaterials& bom);
