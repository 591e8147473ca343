// Aliases: symbolic links.
#include <Carbon/Files.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "Faults.h"
#include "files/FileTable.h"

namespace {

// As many steps as the kernel allows along one path.
constexpr int kMaxChain = 40;

// The link's target as an absolute path; false when it cannot be read.
bool ReadLinkTarget(const std::string& link, std::string* target) {
  std::string buffer(256, '\0');
  for (;;) {
    ssize_t length = readlink(link.c_str(), buffer.data(), buffer.size());
    if (length < 0) return false;
    if (static_cast<size_t>(length) < buffer.size()) {
      buffer.resize(static_cast<size_t>(length));
      break;
    }
    buffer.resize(buffer.size() * 2);
  }
  if (buffer.empty()) return false;
  std::string joined = buffer[0] == '/' ? buffer : ParentPath(link) + "/" + buffer;
  *target = NormalizePath(joined.c_str());
  return !target->empty();
}

}  // namespace

OSErr FSResolveAliasFile(FSRef* theRef, Boolean resolveAliasChains, Boolean* targetIsFolder,
                         Boolean* wasAliased) {
  if (OSStatus s = FaultCheck("FSResolveAliasFile")) return static_cast<OSErr>(s);
  std::string path;
  if (!FileRefGetPath(theRef, &path)) return paramErr;
  // The first look is answered from the item's listing or from the look
  // that made the reference, where there is one: its type is all it needs.
  struct stat status;
  if (const ListedItem* listed = FileRefListed(theRef)) {
    status = listed->status;
  } else if (!FileRefNotedStatus(theRef, &status) && lstat(path.c_str(), &status) != 0) {
    return fnfErr;
  }
  bool aliased = false;
  for (int step = 0; S_ISLNK(status.st_mode); ++step) {
    if (step == kMaxChain) return fnfErr;
    if (!ReadLinkTarget(path, &path)) return fnfErr;
    if (lstat(path.c_str(), &status) != 0) return fnfErr;
    aliased = true;
    if (!resolveAliasChains) break;
  }
  if (aliased) FileRefMake(path, theRef);
  if (targetIsFolder != nullptr) *targetIsFolder = S_ISDIR(status.st_mode);
  if (wasAliased != nullptr) *wasAliased = aliased;
  return noErr;
}
