// Reading a bundle's Info.plist, and keeping the last few read.
#include "InfoPlist.h"

#include <cerrno>
#include <mutex>
#include <vector>

#include "FileSnapshot.h"
#include "PropertyList.h"

namespace {

constexpr size_t kKeptLists = 8;

struct KeptList {
  std::string path;
  FileSnapshot seen;
  // Owned by the entry, but with no destructor to release it: whoever drops an entry must call
  // plist_free first, unless the pointer has moved to another entry.
  plist_t root;
};

struct KeptLists {
  std::mutex mutex;
  std::vector<KeptList> lists;  // the most recently used last
};

KeptLists& Kept() {
  static auto* kept = new KeptLists;  // never destroyed: reads may come at exit
  return *kept;
}

// A copy of the kept list for path when the file is still the one read.
plist_t CopyKept(const std::string& path) {
  KeptLists& kept = Kept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  for (size_t i = 0; i < kept.lists.size(); ++i) {
    KeptList& list = kept.lists[i];
    if (list.path != path) continue;
    if (!FileStillAsSeen(path.c_str(), list.seen)) {
      plist_free(list.root);
      kept.lists.erase(kept.lists.begin() + static_cast<long>(i));
      return nullptr;
    }
    // The caller frees what it gets, and the kept list may be evicted once the lock is gone, so
    // only a copy leaves. If copying yields null, ReadInfoPlist simply reads the file.
    plist_t copy = plist_copy(list.root);
    if (i + 1 != kept.lists.size()) {
      // Moved out before the erase, which would invalidate the reference; pushing it to the back
      // leaves the least recently used entry at the front for Keep to evict.
      KeptList used = std::move(list);
      kept.lists.erase(kept.lists.begin() + static_cast<long>(i));
      kept.lists.push_back(std::move(used));
    }
    return copy;
  }
  return nullptr;
}

void Keep(const std::string& path, const FileSnapshot& seen, plist_t root) {
  // FileStillAsSeen refuses an unsettled snapshot, so such an entry would only take up a place.
  if (!seen.settled) return;
  plist_t copy = plist_copy(root);
  if (copy == nullptr) return;
  KeptLists& kept = Kept();
  std::lock_guard<std::mutex> lock(kept.mutex);
  if (kept.lists.size() == kKeptLists) {
    plist_free(kept.lists.front().root);
    kept.lists.erase(kept.lists.begin());
  }
  kept.lists.push_back(KeptList{path, seen, copy});
}

}  // namespace

plist_t host::ReadInfoPlist(const std::string& bundlePath, InfoPlistFound* found) {
  if (found != nullptr) *found = InfoPlistFound::kNoFile;
  std::string path = bundlePath + "/Contents/Info.plist";
  if (plist_t kept = CopyKept(path)) {
    if (found != nullptr) *found = InfoPlistFound::kFile;
    return kept;
  }
  std::string bytes;
  FileSnapshot seen;
  CheckedRead read = ReadCheckedFileNoting(path.c_str(), kInfoPlistMaxBytes, bytes, &seen);
  if (read == CheckedRead::kNotOpened) return nullptr;
  // The file was opened, so kFile stands even if reading or parsing fails below.
  if (found != nullptr) *found = InfoPlistFound::kFile;
  if (read != CheckedRead::kRead) return nullptr;
  plist_t root = host::ParsePropertyList(bytes);
  if (root != nullptr && plist_get_node_type(root) != PLIST_DICT) {
    plist_free(root);
    return nullptr;
  }
  // Keep stores its own copy, so root remains the caller's to free. Failed parses are not kept and
  // are read again next time.
  if (root != nullptr) Keep(path, seen, root);
  return root;
}
