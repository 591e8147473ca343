// The five hand-off files, byte for byte, for each way a path can be split.
#include <sys/stat.h>

#include "HandOffTest.h"

namespace handoff {
namespace {

// The name is what follows the last slash, the folder keeps its closing slash, and the parent is
// the folder one level up. At the root there is no higher level, so "/Velmara.app" gives "/" for
// both.
TEST_F(HandOffTest, WorkedExamplesOfTheSplit) {
  struct Case {
    const char* path;
    const char* name;
    const char* folder;
    const char* parent;
  };
  const Case cases[] = {
      {"/Applications/Velmara/Velmara.app", "Velmara.app", "/Applications/Velmara/",
       "/Applications/"},
      {"/Applications/Velmara.app", "Velmara.app", "/Applications/", "/"},
      {"/Velmara.app", "Velmara.app", "/", "/"},
      {"/Volumes/Games/Velmara.app", "Velmara.app", "/Volumes/Games/", "/Volumes/"},
      {"/Users/Shared/Velmara Copy.app", "Velmara Copy.app", "/Users/Shared/", "/Users/"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.path);
    testplane::StartHeadless("");
    // No bundle can be made at these paths: both checks are skipped.
    EXPECT_EQ(HandOff(test.path), noErr);
    // The last two files do not depend on the path: "Velmara Copy.app" changes _AppName.txt, while
    // _AppInPackage.txt still holds "Velmara.app".
    std::map<std::string, std::string> expected = {
        {"_AppName.txt", std::string(test.name) + "\n"},
        {"_AppPath.txt", std::string(test.folder) + "\n"},
        {"_AppParent.txt", std::string(test.parent) + "\n"},
        {"_AppInPackage.txt", "Velmara.app\n"},
        {"_GameDataName.txt", "GameData\n"},
    };
    EXPECT_EQ(HandOffFiles(), expected);
    EXPECT_TRUE(testplane::HasLine("open \"" UPDATE_BUNDLE "/Contents/Resources/Update (US).pkg\""))
        << testplane::TranscriptText();
  }
}

// Under umask 077 newly made files would get 0600, and reopened ones would keep their old mode, so
// creation alone cannot give the modes expected here.
TEST_F(HandOffTest, ModesWhateverTheUmaskAndEarlierFilesRewritten) {
  fs::create_directory(kDirectory);
  chmod(kDirectory.c_str(), 0700);
  for (const char* name : kFiles) {
    support::WriteFile(kDirectory / name, "left over from an earlier run, much longer than now\n");
    chmod((kDirectory / name).c_str(), 0600);
  }
  // The umask belongs to the whole process, so it is put back before the first ASSERT, which could
  // leave the test early.
  mode_t previous = umask(077);
  OSStatus result = HandOff("/Applications/Velmara/Velmara.app");
  umask(previous);
  ASSERT_EQ(result, noErr);
  EXPECT_EQ(ModeOf(kDirectory), 0777u);
  for (const char* name : kFiles) EXPECT_EQ(ModeOf(kDirectory / name), 0666u) << name;
  // The old text was longer, so a rewrite without truncation would leave its tail behind.
  EXPECT_EQ(HandOffFiles()["_AppName.txt"], "Velmara.app\n");
  EXPECT_EQ(HandOffFiles()["_GameDataName.txt"], "GameData\n");
}

TEST_F(HandOffTest, PathWithoutSlashWritesNothing) {
  EXPECT_EQ(HandOff("Velmara.app"), noErr);
  EXPECT_TRUE(fs::is_directory(kDirectory)) << "the directory is made before the split";
  EXPECT_TRUE(HandOffFiles().empty());
  EXPECT_FALSE(PackageOpened());
}

TEST_F(HandOffTest, LongestNameFits) {
  // A name of 255 bytes, the most a Linux file system allows, in a path of
  // nearly 2048 bytes: nothing may be written past the name's storage.
  std::string folder = "/" + std::string(1700, 'f') + "/";
  // 251 + 4 bytes make the 255; with the folder's 1702 the path is 1957 bytes, which HandOff's
  // 2048-byte buffer holds without cutting it.
  std::string name = std::string(251, 'n') + ".app";
  EXPECT_EQ(HandOff(folder + name), noErr);
  EXPECT_EQ(HandOffFiles()["_AppName.txt"], name + "\n");
  EXPECT_EQ(HandOffFiles()["_AppPath.txt"], folder + "\n");
}

}  // namespace
}  // namespace handoff
