// A folder made read-only for a while, as a user's folder they may not
// write (or, for root, a read-only volume) is.
#pragma once

#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

namespace support {

namespace fs = std::filesystem;

// A folder this process may not write until Release: its mode 0555 for a
// user, and for root, whom modes do not stop, a read-only mount of itself.
class ReadOnlyFolder {
 public:
  explicit ReadOnlyFolder(const fs::path& folder) : mFolder(folder), mMounted(geteuid() == 0) {
    if (!mMounted) {
      mMade = chmod(folder.c_str(), 0555) == 0;
      return;
    }
    mMade = mount(folder.c_str(), folder.c_str(), nullptr, MS_BIND, nullptr) == 0;
    if (mMade &&
        mount(nullptr, folder.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0) {
      umount2(folder.c_str(), MNT_DETACH);
      mMade = false;
    }
  }
  ~ReadOnlyFolder() { Release(); }
  ReadOnlyFolder(const ReadOnlyFolder&) = delete;
  ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;

  bool Made() const { return mMade; }
  bool ByMount() const { return mMounted; }
  void Release() {
    if (!mMade) return;
    mMade = false;
    if (mMounted) {
      umount2(mFolder.c_str(), MNT_DETACH);
    } else {
      chmod(mFolder.c_str(), 0755);
    }
  }

 private:
  fs::path mFolder;
  bool mMounted;
  bool mMade = false;
};

}  // namespace support
