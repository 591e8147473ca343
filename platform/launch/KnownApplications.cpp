// Finding the application bundles on disk.
#include "launch/KnownApplications.h"

#include <CoreFoundation/CFBundle.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "FolderReader.h"
#include "files/Folders.h"

namespace {

bool EndsWithApp(std::string_view name) {
  return name.size() > 4 && strcasecmp(name.data() + name.size() - 4, ".app") == 0;
}

// Whether the entry of the folder at fd is a folder, links followed: its type
// in the listing says so, and only a link or an entry of unknown type is
// looked at.
bool LeadsToFolder(int fd, const struct dirent64& entry) {
  if (entry.d_type == DT_DIR) return true;
  if (entry.d_type != DT_LNK && entry.d_type != DT_UNKNOWN) return false;
  struct stat status;
  return fstatat(fd, entry.d_name, &status, 0) == 0 && S_ISDIR(status.st_mode);
}

int OpenFolder(int at, const char* path) {
  return openat(at, path, O_RDONLY | O_DIRECTORY | O_NONBLOCK | O_CLOEXEC);
}

// What one folder held, as far as the walk needs to know.
struct FolderRead {
  bool whole = true;  // false when it could not be read to its end
  bool noted = true;  // false when the record could not take every entry
  // The d_type of its "Contents" entry, or OfferedListing::kNoContents, or
  // kNotRead when the listing cannot tell.
  unsigned char contents = OfferedListing::kNoContents;
};

// False, noting nothing, once the names would no longer be found by their
// 32-bit offsets.
bool Note(const struct dirent64& entry, OfferedListing* record) {
  if (record->names.size() >= UINT32_MAX - sizeof entry.d_name) return false;
  record->entries.push_back({static_cast<uint32_t>(record->names.size()), entry.d_type,
                             OfferedListing::kNotRead, entry.d_ino});
  record->names.append(entry.d_name).push_back('\0');
  return true;
}

// Reads the folder open at fd (folder is its path) for its .app bundles, and
// when depth > 1 for those in its plain folders, which come in the order of
// their names; a bundle is never looked into. Of the entries only folders
// matter, and of them at the last level only bundles. With a record, every
// entry is noted there as it is read, and each plain folder with what it
// holds as Contents.
FolderRead CollectBundles(int fd, const std::string& folder, int depth,
                          std::vector<std::string>& bundles, OfferedListing* record) {
  struct Found {
    std::string name;
    bool bundle;
    size_t noted;  // its entry in the record
  };
  std::vector<Found> found;
  FolderRead read;
  host::FolderReader reader(fd);
  while (const struct dirent64* entry = reader.Next()) {
    size_t noted = record != nullptr ? record->entries.size() : 0;
    if (record != nullptr && !Note(*entry, record)) {
      read.noted = false;
      record = nullptr;
    }
    // On a file system that ignores case, "CONTENTS" answers for Contents:
    // whether it is one is then left to a look.
    if (strcasecmp(entry->d_name, "Contents") == 0) {
      read.contents =
          std::strcmp(entry->d_name, "Contents") == 0 ? entry->d_type : OfferedListing::kNotRead;
    }
    bool bundle = EndsWithApp(entry->d_name);
    if ((bundle || depth > 1) && LeadsToFolder(fd, *entry))
      found.push_back({entry->d_name, bundle, noted});
  }
  read.whole = !reader.Failed();
  // In name order, through pointers: a big folder has thousands to order.
  std::vector<const Found*> order;
  order.reserve(found.size());
  for (const Found& each : found) order.push_back(&each);
  std::sort(order.begin(), order.end(),
            [](const Found* a, const Found* b) { return a->name < b->name; });
  for (const Found* at : order) {
    const Found& each = *at;
    std::string path = folder;
    path.append("/").append(each.name);
    if (each.bundle) {
      bundles.push_back(std::move(path));
    } else if (int inner = OpenFolder(fd, each.name.c_str()); inner >= 0) {
      FolderRead held = CollectBundles(inner, path, depth - 1, bundles, nullptr);
      close(inner);
      if (record != nullptr && held.whole) record->entries[each.noted].inside = held.contents;
    }
  }
  return read;
}

// The same for the folder at a path; with listings, its listing is kept
// there when it could be read whole.
void CollectBundles(const std::string& folder, int depth, std::vector<std::string>& bundles,
                    FolderListings* listings) {
  int fd = OpenFolder(AT_FDCWD, folder.c_str());
  if (fd < 0) return;
  OfferedListing record;
  bool recording = listings != nullptr && fstat(fd, &record.folder) == 0;
  FolderRead read = CollectBundles(fd, folder, depth, bundles, recording ? &record : nullptr);
  close(fd);
  if (recording && read.whole && read.noted) listings->emplace_back(folder, std::move(record));
}

// "/opt/Notes.app" gives "/opt"; "/Notes.app" gives "/", where cutting at the slash would leave an
// empty path.
std::string FolderOf(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

std::vector<std::string> ApplicationsFolderBundles(FolderListings* listings) {
  std::vector<std::string> bundles;
  std::string local = LocalApplicationsPath();
  std::string user = UserApplicationsPath();
  CollectBundles(local, 2, bundles, listings);
  if (!user.empty() && user != local) CollectBundles(user, 2, bundles, listings);
  return bundles;
}

std::vector<std::string> PlatformProgramBundles() {
  // Only where the running program's bundle lies, so that a copy moved
  // elsewhere, or installed under any prefix, finds its own: never a folder
  // named when the program was built.
  std::vector<std::string> bundles;
  CFBundleRef main = CFBundleGetMainBundle();
  CFURLRef url = main == nullptr ? nullptr : CFBundleCopyBundleURL(main);
  if (url == nullptr) return bundles;
  if (const char* path = host::URLGetPOSIXPath(url))
    CollectBundles(FolderOf(path), 1, bundles, nullptr);
  CFRelease(url);
  return bundles;
}
