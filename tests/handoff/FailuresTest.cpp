// What the hand-off does when it cannot write its files, or cannot open the
// installer package.
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "HandOffTest.h"

namespace handoff {
namespace {

const char* kPath = "/Applications/Velmara/Velmara.app";

TEST_F(HandOffTest, DirectoryThatIsNoDirectory) {
  fs::path elsewhere = mScratch / "elsewhere";
  fs::create_directory(elsewhere);
  for (int shape = 0; shape < 2; ++shape) {
    RemoveDirectory();
    if (shape == 0) {
      fs::create_directory_symlink(elsewhere, kDirectory);
    } else {
      support::WriteFile(kDirectory, "a plain file\n");
    }
    EXPECT_EQ(HandOff(kPath), 4);
    EXPECT_TRUE(fs::is_empty(elsewhere)) << "nothing is written through the link";
    EXPECT_FALSE(PackageOpened());
  }
  EXPECT_EQ(support::ReadFile(kDirectory), "a plain file\n");
}

// One of the five names is something that cannot be opened as a plain file.
TEST_F(HandOffTest, NameThatCannotBeOpened) {
  fs::path target = mScratch / "target.txt";
  for (const char* shape : {"symlink", "hardlink", "fifo", "folder", "dangling"}) {
    for (const char* name : {"_AppName.txt", "_GameDataName.txt"}) {
      SCOPED_TRACE(std::string(shape) + " " + name);
      RemoveDirectory();
      support::WriteFile(target, "keep me\n");
      fs::create_directory(kDirectory);
      fs::path at = kDirectory / name;
      std::string kind = shape;
      if (kind == "symlink") fs::create_symlink(target, at);
      if (kind == "hardlink") fs::create_hard_link(target, at);
      if (kind == "fifo") {
        ASSERT_EQ(mkfifo(at.c_str(), 0666), 0);
      }
      if (kind == "folder") fs::create_directory(at);
      if (kind == "dangling") fs::create_symlink(mScratch / "nowhere", at);
      // Files of an earlier run: those that open are emptied, none gets a line.
      for (const char* other : kFiles)
        if (std::string(other) != name) support::WriteFile(kDirectory / other, "old\n");

      EXPECT_EQ(HandOff(kPath), 4);
      EXPECT_EQ(support::ReadFile(target), "keep me\n");
      EXPECT_FALSE(fs::exists(mScratch / "nowhere"));
      for (const char* other : kFiles) {
        if (std::string(other) == name) continue;
        EXPECT_EQ(fs::file_size(kDirectory / other), 0u) << other;
      }
      EXPECT_FALSE(PackageOpened());
    }
  }
}

// A file-size limit that cuts one of the five lines: the limit answers EFBIG
// (it does not end the program), the result is 4, and every file, those
// written before the cut one too, is empty again. The lines of "/a/V.app"
// are 6, 4, 2, 12 and 9 bytes long.
TEST_F(HandOffTest, FileSizeLimitLeavesEveryFileEmpty) {
  struct Case {
    const char* path;
    rlim_t limit;
  } const cases[] = {
      {kPath, 0},        // nothing fits
      {kPath, 4},        // the first line is cut
      {kPath, 12},       // the first fits, the second is cut
      {"/a/V.app", 10},  // the first three fit, the fourth is cut
  };
  struct rlimit saved;
  getrlimit(RLIMIT_FSIZE, &saved);
  for (const Case& test : cases) {
    SCOPED_TRACE(std::string(test.path) + " limit " + std::to_string(test.limit));
    RemoveDirectory();
    fs::create_directory(kDirectory);
    for (const char* name : kFiles) support::WriteFile(kDirectory / name, "an earlier run\n");
    struct rlimit tiny = saved;
    tiny.rlim_cur = test.limit;
    setrlimit(RLIMIT_FSIZE, &tiny);
    OSStatus result = HandOff(test.path);
    setrlimit(RLIMIT_FSIZE, &saved);
    EXPECT_EQ(result, 4);
    std::map<std::string, std::string> files = HandOffFiles();
    EXPECT_EQ(files.size(), 5u);
    for (auto& [name, bytes] : files) EXPECT_EQ(bytes, "") << name;
    EXPECT_FALSE(PackageOpened());
  }
  struct sigaction now {};
  sigaction(SIGXFSZ, nullptr, &now);
  EXPECT_EQ(now.sa_handler, SIG_DFL) << "the signal's handling is given back";
}

TEST_F(HandOffTest, FullDiskIsNotSuccess) {
  // /dev/full answers every write with ENOSPC: link it in as one hand-off file?
  // A device is refused before writing, so fill a small tmpfs instead.
  fs::create_directory(kDirectory);
  if (system(("mount -t tmpfs -o size=4k tmpfs " + kDirectory.string() + " 2>/dev/null").c_str()) !=
      0)
    GTEST_SKIP() << "cannot mount a small file system here";
  {
    int filler = open((kDirectory / "filler").c_str(), O_WRONLY | O_CREAT, 0600);
    std::string block(4096, 'x');
    while (write(filler, block.data(), block.size()) > 0) {
    }
    close(filler);
  }
  OSStatus result = HandOff(kPath);
  std::map<std::string, std::string> files = HandOffFiles();
  EXPECT_EQ(system(("umount " + kDirectory.string()).c_str()), 0);
  EXPECT_EQ(result, 4);
  for (auto& [name, bytes] : files) EXPECT_EQ(bytes, "") << name;
  EXPECT_FALSE(PackageOpened());
}

TEST_F(HandOffTest, ReadOnlyDirectory) {
  fs::create_directory(kDirectory);
  if (system(("mount -t tmpfs -o ro,size=64k tmpfs " + kDirectory.string() + " 2>/dev/null")
                 .c_str()) != 0)
    GTEST_SKIP() << "cannot mount a file system here";
  OSStatus result = HandOff(kPath);
  EXPECT_EQ(system(("umount " + kDirectory.string()).c_str()), 0);
  EXPECT_EQ(result, 4);
  EXPECT_FALSE(PackageOpened());
}

TEST_F(HandOffTest, DirectoryOfAnotherUserIsUsed) {
  fs::create_directory(kDirectory);
  chmod(kDirectory.c_str(), 0777);
  if (chown(kDirectory.c_str(), 65534, 65534) != 0) GTEST_SKIP() << "cannot give the folder away";
  EXPECT_EQ(HandOff(kPath), noErr);
  EXPECT_EQ(HandOffFiles().size(), 5u);
  EXPECT_TRUE(PackageOpened());
}

// Files that another user left in the folder (which is anyone's to write in)
// are not written into but replaced by this user's own, with the same bytes
// and modes as ever: the installer trusts no other user's.
TEST_F(HandOffTest, FilesOfAnotherUserAreReplaced) {
  fs::create_directory(kDirectory);
  chmod(kDirectory.c_str(), 0777);
  std::map<std::string, ino_t> before;
  for (const char* name : kFiles) {
    fs::path path = kDirectory / name;
    support::WriteFile(path, "another user's line\n");
    chmod(path.c_str(), 0666);
    if (geteuid() != 0 || lchown(path.c_str(), 65534, 65534) != 0)
      GTEST_SKIP() << "a file cannot be given to another user here (needs root)";
    struct stat status;
    lstat(path.c_str(), &status);
    before[name] = status.st_ino;
  }
  ASSERT_EQ(HandOff(kPath), noErr);
  const std::map<std::string, std::string> expected = {{"_AppName.txt", "Velmara.app\n"},
                                                       {"_AppPath.txt", "/Applications/Velmara/\n"},
                                                       {"_AppParent.txt", "/Applications/\n"},
                                                       {"_AppInPackage.txt", "Velmara.app\n"},
                                                       {"_GameDataName.txt", "GameData\n"}};
  EXPECT_EQ(HandOffFiles(), expected);
  for (const char* name : kFiles) {
    struct stat status;
    ASSERT_EQ(lstat((kDirectory / name).c_str(), &status), 0) << name;
    EXPECT_EQ(status.st_uid, geteuid()) << name;
    EXPECT_EQ(status.st_mode & 07777, 0666u) << name;
    EXPECT_NE(status.st_ino, before[name]) << name << " was written into";
  }
  EXPECT_TRUE(PackageOpened());
}

// A copy of the updater's bundle whose installer package is a folder with
// that Info.plist, a single file, or (neither) missing.
fs::path BundleWithPackage(const support::ScratchDir& scratch, const std::string& infoPlist,
                           bool singleFile) {
  fs::path bundle = support::CopyBundle(scratch);
  fs::path package = bundle / "Contents/Resources/Update (US).pkg";
  fs::remove_all(package);
  if (singleFile) {
    support::WriteFile(package, "a flat package\n");
  } else if (!infoPlist.empty()) {
    support::WriteFile(package / "Contents/Info.plist", infoPlist);
  }
  return bundle;
}

TEST_F(HandOffTest, InstallerPackage) {
  const std::string plist = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict>";
  struct Case {
    const char* what;
    std::string info;
    bool singleFile;
    OSStatus expected;
    bool opened;
  };
  const Case cases[] = {
      {"install-fat true", plist + "<key>IFPkgFlagInstallFat</key><true/></dict></plist>", false,
       noErr, true},
      {"install-fat false", plist + "<key>IFPkgFlagInstallFat</key><false/></dict></plist>", false,
       6, false},
      {"install-fat missing", plist + "</dict></plist>", false, 6, false},
      {"install-fat a string",
       plist + "<key>IFPkgFlagInstallFat</key><string>yes</string></dict></plist>", false, 6,
       false},
      {"a single file", "", true, noErr, true},
      {"no package", "", false, 5, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    support::ScratchDir scratch;
    UseMainBundle(BundleWithPackage(scratch, test.info, test.singleFile));
    RemoveDirectory();
    EXPECT_EQ(HandOff(kPath), test.expected);
    EXPECT_EQ(HandOffFiles().size(), 5u) << "the files are written before the package is looked at";
    EXPECT_EQ(PackageOpened(), test.opened);
  }
}

TEST_F(HandOffTest, OpenerThatCannotStart) {
  setenv("TOOLBOX_OPEN", "/nonexistent/opener", 1);
  UseMainBundle(UPDATE_BUNDLE, "opener real\n");
  OSStatus result = HandOff(kPath);
  unsetenv("TOOLBOX_OPEN");
  EXPECT_EQ(result, -10814);
  EXPECT_EQ(HandOffFiles().size(), 5u);
}

}  // namespace
}  // namespace handoff
