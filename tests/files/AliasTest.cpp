// Alias resolution over symbolic links.
#include <Carbon/Files.h>
#include <sys/stat.h>
#include <unistd.h>

#include "files/FileTests.h"

namespace {

using AliasTest = PlatformTest;

TEST_F(AliasTest, ResolutionTable) {
  Scratch scratch;
  WriteFile(scratch / "file", "x");
  mkdir((scratch / "folder").c_str(), 0755);
  symlink("file", (scratch / "to file").c_str());
  symlink((scratch / "folder").c_str(), (scratch / "to folder").c_str());
  symlink("nowhere", (scratch / "dangling").c_str());
  symlink("to folder", (scratch / "chain").c_str());
  symlink("dangling", (scratch / "to dangling").c_str());
  mkdir((scratch / "sub").c_str(), 0755);
  symlink("../file", (scratch / "sub/up").c_str());

  struct Case {
    const char* item;
    bool chains;
    OSErr status;
    const char* result;  // relative to the scratch folder
    bool isFolder;
    bool aliased;
  } cases[] = {
      {"file", false, noErr, "file", false, false},
      {"folder", true, noErr, "folder", true, false},
      {"to file", false, noErr, "file", false, true},
      {"to folder", false, noErr, "folder", true, true},
      {"sub/up", false, noErr, "file", false, true},
      {"dangling", false, fnfErr, "dangling", false, false},
      {"dangling", true, fnfErr, "dangling", false, false},
      // One step reaches the next link, which as an alias file is no folder.
      {"chain", false, noErr, "to folder", false, true},
      {"chain", true, noErr, "folder", true, true},
      {"to dangling", false, noErr, "dangling", false, true},
      {"to dangling", true, fnfErr, "to dangling", false, false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(std::string(item.item) + (item.chains ? " with chains" : " one step"));
    FSRef ref;
    ASSERT_EQ(
        FSPathMakeRef(reinterpret_cast<const UInt8*>((scratch / item.item).c_str()), &ref, nullptr),
        noErr);
    Boolean isFolder = 2, aliased = 2;
    EXPECT_EQ(FSResolveAliasFile(&ref, item.chains, &isFolder, &aliased), item.status);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(reinterpret_cast<char*>(path), scratch / item.result);
    if (item.status == noErr) {
      EXPECT_EQ(isFolder, item.isFolder);
      EXPECT_EQ(aliased, item.aliased);
    }
  }
}

TEST_F(AliasTest, LoopOfLinksEnds) {
  Scratch scratch;
  symlink("b", (scratch / "a").c_str());
  symlink("a", (scratch / "b").c_str());
  FSRef ref;
  ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>((scratch / "a").c_str()), &ref, nullptr),
            noErr);
  Boolean isFolder, aliased;
  EXPECT_EQ(FSResolveAliasFile(&ref, true, &isFolder, &aliased), fnfErr);
  EXPECT_EQ(FSResolveAliasFile(&ref, false, &isFolder, &aliased), noErr);
}

TEST_F(AliasTest, ItemGoneAfterItsReferenceWasMade) {
  Scratch scratch;
  WriteFile(scratch / "file", "x");
  FSRef ref;
  ASSERT_EQ(
      FSPathMakeRef(reinterpret_cast<const UInt8*>((scratch / "file").c_str()), &ref, nullptr),
      noErr);
  unlink((scratch / "file").c_str());
  Boolean isFolder, aliased;
  EXPECT_EQ(FSResolveAliasFile(&ref, false, &isFolder, &aliased), fnfErr);
}

}  // namespace
