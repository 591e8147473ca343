// Reading, checking and writing the bill of materials.
#include "BillOfMaterials.h"

#include <cstdio>

#include "Digest.h"
#include "PayloadPath.h"

namespace {

// Turns the text form of a bill of materials into a checked list of entries, and such a list back
// into text. Parsing splits the text into lines, decodes the fields of each, and hands the entry
// to Add, which holds the rules on names, modes, sizes, links and order. The first problem stops
// the parse and is reported with its line number. Formatting writes the entries in list order, in
// the same syntax that parsing accepts.
constexpr std::string_view kHeader = "bill-of-materials 1";
// Larger than any file a game holds, small enough that sums cannot overflow.
constexpr uint64_t kMaxFileSize = uint64_t{1} << 40;

// Takes exactly four octal digits, so "0755" gives 7, 61, then 493. Values up to 07777 pass here;
// Add refuses those above 0777.
bool ParseMode(std::string_view text, mode_t* mode) {
  if (text.size() != 4) return false;
  mode_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '7') return false;
    value = value * 8 + static_cast<mode_t>(c - '0');
  }
  *mode = value;
  return true;
}

bool ParseSize(std::string_view text, uint64_t* size) {
  // Fifteen digits stay below 10^15, so the sum cannot overflow 64 bits. Refusing leading zeros
  // leaves one spelling for each size.
  if (text.empty() || text.size() > 15 || (text.size() > 1 && text[0] == '0')) return false;
  uint64_t value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  *size = value;
  return true;
}

bool ParseLine(std::string_view line, BomEntry* entry, std::string* why) {
  // A blank separates fields, so one inside a name must be percent-encoded, or the field count
  // below comes out wrong.
  std::vector<std::string_view> fields = SplitText(line, ' ');
  if (fields.size() < 5) {
    *why = "too few fields";
    return false;
  }
  if (fields[0] == "d") {
    entry->type = EntryType::kDirectory;
  } else if (fields[0] == "f") {
    entry->type = EntryType::kFile;
  } else if (fields[0] == "l") {
    entry->type = EntryType::kLink;
  } else {
    *why = "unknown type";
    return false;
  }
  // A link has a sixth field, its target.
  size_t expected = entry->type == EntryType::kLink ? 6 : 5;
  if (fields.size() != expected) {
    *why = "wrong number of fields";
    return false;
  }
  if (!ParseMode(fields[1], &entry->mode)) {
    *why = "bad mode";
    return false;
  }
  if (!ParseSize(fields[2], &entry->size)) {
    *why = "bad size";
    return false;
  }
  // "-" means no digest. Other text is kept unchecked here, as Add decides by type whether it is
  // proper.
  entry->sha256 = fields[3] == "-" ? std::string() : std::string(fields[3]);
  if (!PercentDecode(fields[4], &entry->path)) {
    *why = "badly encoded name";
    return false;
  }
  if (entry->type == EntryType::kLink && !PercentDecode(fields[5], &entry->target)) {
    *why = "badly encoded link target";
    return false;
  }
  return true;
}

}  // namespace

// All checks come before the first change to the members, so a refused entry leaves the list,
// index and byte total as they were.
bool BillOfMaterials::Add(BomEntry entry, std::string* why) {
  if (mEntries.size() >= kBillOfMaterialsMaxEntries) {
    *why = "too many entries";
    return false;
  }
  if (!IsSafePayloadPath(entry.path)) {
    *why = "a name that leaves the game or cannot be used";
    return false;
  }
  // Only the nine permission bits may be set: 0755 passes, 04755 does not.
  if ((entry.mode & ~mode_t{0777}) != 0) {
    *why = "a set-user-ID, set-group-ID or sticky bit";
    return false;
  }
  switch (entry.type) {
    case EntryType::kDirectory:
      if (entry.size != 0 || !entry.sha256.empty() || !entry.target.empty()) {
        *why = "a folder with a size, digest or target";
        return false;
      }
      break;
    case EntryType::kFile:
      if (!IsSha256Text(entry.sha256) || entry.size > kMaxFileSize || !entry.target.empty()) {
        *why = "a file without a proper digest or size";
        return false;
      }
      break;
    case EntryType::kLink:
      // A link's size counts the bytes of its decoded target: "../lib" needs size 6.
      if (!entry.sha256.empty() || entry.size != entry.target.size()) {
        *why = "a link whose size is not its target's";
        return false;
      }
      if (!LinkStaysInside(entry.path, entry.target)) {
        *why = "a link that leads out of the game";
        return false;
      }
      break;
  }
  if (mIndex.count(entry.path) != 0) {
    *why = "a name listed twice";
    return false;
  }
  std::string_view parent = ParentOf(entry.path);
  // An empty parent means the entry needs no folder listed. Otherwise the folder must already be
  // in the list, so going through the entries in order meets a folder before its contents.
  if (!parent.empty()) {
    const BomEntry* holder = Find(parent);
    if (holder == nullptr || holder->type != EntryType::kDirectory) {
      *why = "an entry whose folder is not listed before it";
      return false;
    }
  }
  if (entry.type == EntryType::kFile) mFileBytes += entry.size;
  // The index keeps a position rather than a pointer, so it stays right as the list grows. This
  // must come before push_back: size() is still the new entry's position, and the path has not
  // been moved away.
  mIndex.emplace(entry.path, mEntries.size());
  mEntries.push_back(std::move(entry));
  return true;
}

// The result points into mEntries, so do not hold it across a later Add.
const BomEntry* BillOfMaterials::Find(std::string_view path) const {
  auto found = mIndex.find(path);
  return found == mIndex.end() ? nullptr : &mEntries[found->second];
}

// Clears the list first. After a failure it can still hold the entries before the bad line, so use
// it only when this returns true.
bool ParseBillOfMaterials(std::string_view text, BillOfMaterials* bom, std::string* why) {
  *bom = BillOfMaterials();
  if (text.size() > kBillOfMaterialsMaxBytes) {
    *why = "too large";
    return false;
  }
  size_t lineNumber = 0;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // A last line without its line feed is refused, so text cut off within a line does not pass.
    // The count is raised only below, hence the + 1.
    if (end == std::string_view::npos) {
      *why = "line " + std::to_string(lineNumber + 1) + ": no line feed at its end";
      return false;
    }
    std::string_view line = text.substr(start, end - start);
    start = end + 1;
    ++lineNumber;
    if (lineNumber == 1) {
      if (line != kHeader) {
        *why = "not a bill of materials";
        return false;
      }
      continue;
    }
    BomEntry entry;
    std::string problem;
    // The entry is moved into Add only once its line has parsed; whichever step fails fills in the
    // problem.
    if (!ParseLine(line, &entry, &problem) || !bom->Add(std::move(entry), &problem)) {
      *why = "line " + std::to_string(lineNumber) + ": " + problem;
      return false;
    }
  }
  // Reached with zero only for empty text. A header alone is a valid list without entries.
  if (lineNumber == 0) {
    *why = "empty";
    return false;
  }
  return true;
}

std::string FormatBillOfMaterials(const BillOfMaterials& bom) {
  std::string text = std::string(kHeader) + "\n";
  for (const BomEntry& entry : bom.Entries()) {
    // Indexed by the value of EntryType, so its order must stay directory, file, link.
    static const char kTypes[] = {'d', 'f', 'l'};
    char mode[8];
    // Pads to the four digits ParseMode insists on: mode 0644 is written "0644", not "644".
    snprintf(mode, sizeof mode, "%04o", static_cast<unsigned>(entry.mode));
    text += kTypes[static_cast<int>(entry.type)];
    text += ' ';
    text += mode;
    text += ' ' + std::to_string(entry.size) + ' ';
    text += entry.sha256.empty() ? "-" : entry.sha256;
    text += ' ' + PercentEncode(entry.path);
    if (entry.type == EntryType::kLink) text += ' ' + PercentEncode(entry.target);
    text += '\n';
  }
  return text;
}
