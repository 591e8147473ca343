// Volume flags: the software lock of a file system mounted read-only, read
// once per device until the mount table changes.
#include <Carbon/Files.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>

#include "files/FileTests.h"
#include "files/Volumes.h"

namespace {

using VolumeTest = PlatformTest;

FSVolumeRefNum VolumeOf(const std::string& path) {
  FSRef ref;
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  FSCatalogInfo info{};
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
  return info.volume;
}

// The volume flags as the choose dialog's filter reads them.
SInt16 FlagsOf(const std::string& path) {
  FSVolumeInfo info{};
  EXPECT_EQ(FSGetVolumeInfo(VolumeOf(path), 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr),
            noErr);
  return static_cast<SInt16>(info.flags);
}

// A tmpfs mounted at a scratch folder while it lives; mounted() is false
// where this process may not mount.
class ScopedTmpfs {
 public:
  ScopedTmpfs(const std::string& where, bool readOnly) : where_(where) {
    mkdir(where.c_str(), 0755);
    mounted_ = mount("tmpfs", where.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, "size=64k") == 0;
  }
  ~ScopedTmpfs() {
    if (mounted_) umount(where_.c_str());
  }
  bool mounted() const { return mounted_; }

 private:
  std::string where_;
  bool mounted_ = false;
};

// The mount point of some file system already mounted read-only, or empty.
std::string ReadOnlyMountPoint() {
  std::ifstream mounts("/proc/self/mounts");
  std::string line;
  while (std::getline(mounts, line)) {
    std::istringstream fields(line);
    std::string device, point, type, options;
    fields >> device >> point >> type >> options;
    if ((options == "ro" || options.rfind("ro,", 0) == 0) &&
        point.find('\\') == std::string::npos) {
      struct stat status;
      if (stat(point.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) return point;
    }
  }
  return {};
}

TEST_F(VolumeTest, WritableFileSystemIsNotLocked) {
  Scratch scratch;
  EXPECT_EQ(FlagsOf(scratch.path()) & kFSVolFlagSoftwareLockedMask, 0);
}

TEST_F(VolumeTest, ReadOnlyFileSystemIsLockedBySoftware) {
  Scratch scratch;
  ScopedTmpfs readOnly(scratch / "ro", true);
  std::string point = readOnly.mounted() ? scratch / "ro" : ReadOnlyMountPoint();
  if (point.empty()) GTEST_SKIP() << "cannot mount here and nothing is mounted read-only";
  SInt16 flags = FlagsOf(point);
  EXPECT_LT(flags, 0);  // the filter reads bit 15 as the sign
  EXPECT_TRUE(flags & kFSVolFlagSoftwareLockedMask);
}

TEST_F(VolumeTest, TestsCanLockAVolume) {
  Scratch scratch;
  ASSERT_TRUE(VolumeSetLockedForTesting(scratch.path().c_str(), true));
  EXPECT_LT(FlagsOf(scratch.path()), 0);
  ASSERT_TRUE(VolumeSetLockedForTesting(scratch.path().c_str(), false));
  EXPECT_EQ(FlagsOf(scratch.path()) & kFSVolFlagSoftwareLockedMask, 0);
  EXPECT_FALSE(VolumeSetLockedForTesting((scratch / "none").c_str(), true));
}

TEST_F(VolumeTest, FlagsAreReadOncePerDevice) {
  Scratch scratch;
  for (int i = 0; i < 5; ++i) WriteFile(scratch / ("item" + std::to_string(i)), "x");
  FlagsOf(scratch.path());
  long before = VolumeFlagsReadCount();
  for (int i = 0; i < 5; ++i) FlagsOf(scratch / ("item" + std::to_string(i)));
  EXPECT_EQ(VolumeFlagsReadCount(), before);
}

TEST_F(VolumeTest, MountTableChangeIsNoticed) {
  Scratch scratch;
  std::string point = scratch / "mnt";
  {
    ScopedTmpfs readOnly(point, true);
    if (!readOnly.mounted()) GTEST_SKIP() << "cannot mount here";
    EXPECT_LT(FlagsOf(point), 0);
  }
  // A new mount may well get the device number of the one before.
  ScopedTmpfs writable(point, false);
  ASSERT_TRUE(writable.mounted());
  EXPECT_EQ(FlagsOf(point) & kFSVolFlagSoftwareLockedMask, 0);
}

TEST_F(VolumeTest, UnknownVolumesAndOtherOutputs) {
  FSVolumeInfo info{};
  EXPECT_EQ(FSGetVolumeInfo(0, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr), nsvErr);
  EXPECT_EQ(FSGetVolumeInfo(-30000, 0, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr), nsvErr);
  FSVolumeRefNum root = VolumeOf("/etc");
  EXPECT_EQ(FSGetVolumeInfo(root, 1, nullptr, kFSVolInfoFlags, &info, nullptr, nullptr), nsvErr);
  FSVolumeRefNum actual = 0;
  FSRef rootFolder;
  HFSUniStr255 name;
  ASSERT_EQ(FSGetVolumeInfo(root, 0, &actual, kFSVolInfoSizes, &info, &name, &rootFolder), noErr);
  EXPECT_EQ(actual, root);
  EXPECT_GT(+info.totalBytes, 0u);
  UInt8 path[16];
  ASSERT_EQ(FSRefMakePath(&rootFolder, path, sizeof path), noErr);
  EXPECT_STREQ(reinterpret_cast<char*>(path), "/");
}

}  // namespace
