// Alias resolution over symbolic links.
#include <Carbon/Files.h>
#include <CoreFoundation/CoreFoundation.h>
#include <sys/stat.h>
#include <unistd.h>

#include "CFURLInternal.h"
#include "files/FileTests.h"

namespace {

using AliasTest = PlatformTest;

// How the reference is made: from the item's path, or from the URL a
// bundle's resource lookup gave for it (which answers the first look from
// the lookup's own).
enum class MadeFrom { kPath, kResourceURL };

// Checks FSResolveAliasFile against real symbolic links in a scratch folder. One table of cases
// runs twice, with the reference made from a path and from a bundle's resource URL, and both must
// give the same answers. Each case resolves the reference in place, then compares the path it now
// names and the two flags. The remaining tests cover links that form a loop and items removed
// after their reference was made.
class AliasTable : public PlatformTest, public ::testing::WithParamInterface<MadeFrom> {};

TEST_P(AliasTable, Resolution) {
  Scratch scratch;
  std::string bundlePath = scratch / "Game.app";
  std::string resources = bundlePath + "/Contents/Resources";
  std::filesystem::create_directories(resources);
  auto in = [&](const std::string& name) { return resources + "/" + name; };
  WriteFile(in("file"), "x");
  mkdir(in("folder").c_str(), 0755);
  // Link targets are read from the folder that holds the link, so "file" means the neighbour in
  // Resources. Only "to folder" is given a full path, which tries both forms.
  symlink("file", in("to file").c_str());
  symlink(in("folder").c_str(), in("to folder").c_str());
  // Nothing is called "nowhere", so this link exists but its target does not. "to dangling" adds a
  // link in front of it, to tell one step from the whole chain.
  symlink("nowhere", in("dangling").c_str());
  symlink("to folder", in("chain").c_str());
  symlink("dangling", in("to dangling").c_str());
  mkdir(in("sub").c_str(), 0755);
  symlink("../file", in("sub/up").c_str());
  CFURLRef bundleURL = host::URLCreateWithPOSIXPath(bundlePath.c_str(), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, bundleURL);
  CFRelease(bundleURL);
  ASSERT_NE(bundle, nullptr);

  // The first two fields go in, the others are expected back. On a failure, result is the item
  // itself, because the reference must stay as it was: "to dangling" with chains gives fnfErr and
  // still names "to dangling".
  struct Case {
    const char* item;
    bool chains;
    OSErr status;
    const char* result;  // relative to the Resources folder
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
    CFURLRef url = nullptr;
    if (GetParam() == MadeFrom::kPath) {
      ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(in(item.item).c_str()), &ref, nullptr),
                noErr);
    } else {
      // The lookup takes the subfolder apart from the name: "sub/up" has its slash at 3 and splits
      // into the folder "sub" and the leaf "up", while "file" has none and goes with a null
      // folder.
      std::string name = item.item;
      size_t slash = name.find('/');
      CFStringRef leaf = CFStringCreateWithCString(
          nullptr, name.substr(slash == std::string::npos ? 0 : slash + 1).c_str(),
          kCFStringEncodingUTF8);
      CFStringRef folder = slash == std::string::npos
                               ? nullptr
                               : CFStringCreateWithCString(nullptr, name.substr(0, slash).c_str(),
                                                           kCFStringEncodingUTF8);
      url = CFBundleCopyResourceURL(bundle, leaf, nullptr, folder);
      CFRelease(leaf);
      if (folder != nullptr) CFRelease(folder);
      // Holds for the dangling links too: the lookup must find the link itself, whether or not its
      // target exists.
      ASSERT_NE(url, nullptr);
      ASSERT_TRUE(CFURLGetFSRef(url, &ref));
    }
    // 2 is neither true nor false, so a flag the call leaves unwritten fails the comparisons
    // below.
    Boolean isFolder = 2, aliased = 2;
    EXPECT_EQ(FSResolveAliasFile(&ref, item.chains, &isFolder, &aliased), item.status);
    UInt8 path[4096];
    ASSERT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    EXPECT_EQ(reinterpret_cast<char*>(path), in(item.result));
    // After a failure only the status and the unchanged path count, not the flags.
    if (item.status == noErr) {
      EXPECT_EQ(isFolder, item.isFolder);
      EXPECT_EQ(aliased, item.aliased);
    }
    // Kept until the reference has been resolved, because the lookup's own look answers only as
    // long as the URL lives.
    if (url != nullptr) CFRelease(url);
  }
  CFRelease(bundle);
}

INSTANTIATE_TEST_SUITE_P(References, AliasTable,
                         ::testing::Values(MadeFrom::kPath, MadeFrom::kResourceURL),
                         [](const auto& info) {
                           return info.param == MadeFrom::kPath ? "FromPath" : "FromResourceURL";
                         });

// The lookup's own look answers only while the URL it made lives: after
// that, an item gone is gone.
TEST_F(AliasTest, ResourceReferenceOutlivingItsURLLooksAgain) {
  Scratch scratch;
  std::string bundlePath = scratch / "Game.app";
  WriteFile(bundlePath + "/Contents/Resources/GameData", "x");
  CFURLRef bundleURL = host::URLCreateWithPOSIXPath(bundlePath.c_str(), true);
  CFBundleRef bundle = CFBundleCreate(nullptr, bundleURL);
  CFRelease(bundleURL);
  CFURLRef url = CFBundleCopyResourceURL(bundle, CFSTR("GameData"), nullptr, nullptr);
  ASSERT_NE(url, nullptr);
  FSRef ref;
  ASSERT_TRUE(CFURLGetFSRef(url, &ref));
  // Both releases come before the unlink, so the resolve below has to look at the disk and find
  // the item gone.
  CFRelease(url);
  CFRelease(bundle);
  unlink((bundlePath + "/Contents/Resources/GameData").c_str());
  Boolean isFolder, aliased;
  EXPECT_EQ(FSResolveAliasFile(&ref, false, &isFolder, &aliased), fnfErr);
}

// Following a to b to a never reaches an item, so with chains the call must stop and give fnfErr.
// One step from a only has to reach b, which exists as a link, and succeeds.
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

// The same loss for a reference made from a path, with no URL involved: having existed when the
// reference was made does not help the file.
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
