// The choose dialog's browser: what it lists, in which order, through the
// filter, and what may be opened and chosen.
#include <Carbon/Carbon.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>

#include <map>

#include "files/Volumes.h"
#include "host/HostTest.h"  // ScopedEnv
#include "nav/NavBrowser.h"
#include "support/GameBundle.h"
#include "testing/TestPlane.h"

namespace {

// What RecordingFilter was asked, in the order of asking. The filter is a plain function, so its
// record has to live outside the fixture; SetUp clears it for each test.
std::vector<std::string> gFiltered;

// Writes down each item it is asked about, a folder with its four-character type behind the name,
// and turns away the one named "hidden by filter". The name comes from the item's reference, so
// the reference must lead to a path while the filter runs.
Boolean RecordingFilter(AEDesc* item, void* info, void*, NavFilterModes) {
  auto* information = static_cast<NavFileOrFolderInfo*>(info);
  FSRef reference;
  UInt8 path[4096];
  EXPECT_EQ(item->descriptorType, static_cast<DescType>(typeFSRef));
  EXPECT_EQ(AEGetDescData(item, &reference, sizeof reference), noErr);
  EXPECT_EQ(FSRefMakePath(&reference, path, sizeof path), noErr);
  std::string name = fs::path(reinterpret_cast<char*>(path)).filename().string();
  // Five zeroed bytes for four characters: the last stays zero and ends the string.
  char type[5] = {};
  // The folder half of the record is read for folders alone; a file is recorded by its bare name.
  OSType code = information->isFolder ? information->fileAndFolder.folderInfo.folderType : 0;
  // Takes the highest byte first, so 'APPL' is written as A, P, P, L whatever the machine's byte
  // order.
  for (int i = 0; i < 4; ++i) type[i] = static_cast<char>(code >> (24 - 8 * i));
  gFiltered.push_back(name + (information->isFolder ? std::string(" ") + type : ""));
  // The refusal comes after the recording, so a refused item is in gFiltered but not in the
  // browser's list.
  return name != "hidden by filter";
}

class BrowserTest : public ::testing::Test {
 protected:
  // The names mix upper and lower case, files, folders and a package, so that one listing shows
  // order, filtering and types together. The item ".invisible" must reach neither the filter nor
  // the list.
  void SetUp() override {
    gFiltered.clear();
    fs::create_directories(mScratch / "A folder");
    fs::create_directories(mScratch / "hidden by filter");
    fs::create_directories(mScratch / ".invisible");
    support::WriteFile(mScratch / "b.txt", "b\n");
    support::WriteFile(mScratch / "apple", "a\n");
    fs::create_directories(mScratch / "Zed");
    support::MakeGame(mScratch.Path(), "c.app");
    mBrowser.filter = RecordingFilter;
  }
  // The browser is still alive here, so descriptors or Core Foundation objects that it kept after
  // a listing would be counted as well.
  void TearDown() override {
    EXPECT_EQ(testplane::Count("descriptors"), 0);
    EXPECT_EQ(testplane::LiveCFObjects(), 0) << testplane::LiveSummary();
  }
  std::vector<std::string> Names() const {
    std::vector<std::string> names;
    for (const NavItem& item : mBrowser.items) names.push_back(item.name);
    return names;
  }

  support::ScratchDir mScratch;
  NavBrowser mBrowser;
};

TEST_F(BrowserTest, ListsThroughTheFilterSortedByNameWithoutCase) {
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  // Plain byte order would put "Zed" before "apple", since 'Z' is 90 and 'a' is 97; the list
  // ignores case and has it last.
  EXPECT_EQ(Names(), (std::vector<std::string>{"A folder", "apple", "b.txt", "c.app", "Zed"}));
  std::sort(gFiltered.begin(), gFiltered.end());
  EXPECT_EQ(gFiltered, (std::vector<std::string>{"A folder ????", "Zed ????", "apple", "b.txt",
                                                 "c.app APPL", "hidden by filter ????"}))
      << "once for each visible item; a package is a folder with its type";
  // The indexes follow the sorted list above: 3 is "c.app" and 0 is "A folder".
  EXPECT_TRUE(mBrowser.items[3].isPackage);
  EXPECT_FALSE(mBrowser.items[0].isPackage);
}

TEST_F(BrowserTest, PackagesAreItemsOnlyWithPackageSupport) {
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  long package = mBrowser.Find("c.app");
  ASSERT_GE(package, 0);
  // Open reads this setting at the time of the call, so it can be switched without listing the
  // folder again.
  mBrowser.supportPackages = true;
  EXPECT_EQ(mBrowser.Open(static_cast<size_t>(package)), paramErr);
  // A refused Open leaves the browser in the folder where it was.
  EXPECT_EQ(mBrowser.folder, mScratch.Path().string());
  mBrowser.supportPackages = false;
  EXPECT_EQ(mBrowser.Open(static_cast<size_t>(package)), noErr);
  EXPECT_EQ(mBrowser.folder, (mScratch / "c.app").string());
  EXPECT_EQ(Names(), std::vector<std::string>{"Contents"});
  // Going up lists the outer folder again, so the index of "b.txt" is looked up afresh below.
  EXPECT_EQ(mBrowser.GoUp(), noErr);
  EXPECT_EQ(mBrowser.folder, mScratch.Path().string());
  EXPECT_EQ(mBrowser.Open(static_cast<size_t>(mBrowser.Find("b.txt"))), paramErr)
      << "a file cannot be opened";
}

TEST_F(BrowserTest, OneItemUnlessSeveralAreAllowed) {
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  EXPECT_FALSE(mBrowser.Choose()) << "nothing selected yet";
  // A selection of two is refused whole, not cut down to its first item, and nothing is left
  // selected.
  EXPECT_FALSE(mBrowser.Select({0, 1}));
  EXPECT_TRUE(mBrowser.selection.empty());
  // An index beyond the end of the list is refused too.
  EXPECT_FALSE(mBrowser.Select({99}));
  EXPECT_TRUE(mBrowser.Select({1}));
  mBrowser.allowMultiple = true;
  EXPECT_TRUE(mBrowser.Select({0, 1}));
  // Choose succeeds now that something is selected, and records the choice as the dialog's action.
  EXPECT_TRUE(mBrowser.Choose());
  EXPECT_EQ(mBrowser.action, static_cast<NavUserAction>(kNavUserActionChoose));
}

TEST_F(BrowserTest, GoingUpStopsAtTheRootAndMissingFoldersLeaveItAlone) {
  ASSERT_EQ(mBrowser.GoTo("/"), noErr);
  // Going up from the root is no error; it just stays there.
  EXPECT_EQ(mBrowser.GoUp(), noErr);
  EXPECT_EQ(mBrowser.folder, "/");
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  // The failed GoTo must not leave the browser pointing at a folder that it could not list.
  EXPECT_EQ(mBrowser.GoTo((mScratch / "missing").string()), fnfErr);
  EXPECT_EQ(mBrowser.folder, mScratch.Path().string());
}

TEST_F(BrowserTest, LinksAreListedAsWhatTheyLeadTo) {
  fs::create_directory_symlink(mScratch / "A folder", mScratch / "link to folder");
  // Nothing named "gone" is ever made, so this link leads nowhere.
  fs::create_symlink(mScratch / "gone", mScratch / "dangling link");
  // Without a filter the browser lists all visible items.
  mBrowser.filter = nullptr;
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  long folder = mBrowser.Find("link to folder"), dangling = mBrowser.Find("dangling link");
  ASSERT_GE(folder, 0);
  ASSERT_GE(dangling, 0);
  EXPECT_TRUE(mBrowser.items[folder].isFolder);
  // A link that leads nowhere is still listed, but as a file, so it cannot be opened like a
  // folder.
  EXPECT_FALSE(mBrowser.items[dangling].isFolder);
}

TEST_F(BrowserTest, OneVolumeLookupPerListingNotPerItem) {
  // The updater's filter asks for every item's volume flags.
  mBrowser.filter = [](AEDesc* item, void*, void*, NavFilterModes) -> Boolean {
    // Two steps for each item: its volume number from the catalog, then that volume's flags. If
    // each question went to the system, the count below would grow with the number of items.
    FSRef reference;
    FSCatalogInfo catalog{};
    FSVolumeInfo volume{};
    AEGetDescData(item, &reference, sizeof reference);
    FSGetCatalogInfo(&reference, kFSCatInfoVolume, &catalog, nullptr, nullptr, nullptr);
    FSGetVolumeInfo(catalog.volume, 0, nullptr, kFSVolInfoFlags, &volume, nullptr, nullptr);
    return true;
  };
  for (int i = 0; i < 50; ++i) support::WriteFile(mScratch / ("file " + std::to_string(i)), "x");
  // The counter runs for the whole program, so the test compares it before and after the listing.
  // With more than 50 items, at most one more reading is allowed; none is fine too, if the flags
  // are already known.
  long before = VolumeFlagsReadCount();
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  EXPECT_GE(mBrowser.items.size(), 50u);
  EXPECT_LE(VolumeFlagsReadCount() - before, 1);
}

// What the filter learns of an item through its reference, for every
// question the File Manager answers, is what a reference made from the
// item's path learns: the listing answers some of it itself.
FSCatalogInfoBitmap kEverything = kFSCatInfoNodeFlags | kFSCatInfoVolume | kFSCatInfoParentDirID |
                                  kFSCatInfoNodeID | kFSCatInfoContentMod | kFSCatInfoAttrMod |
                                  kFSCatInfoAccessDate | kFSCatInfoPermissions |
                                  kFSCatInfoDataSizes | kFSCatInfoValence;

// Puts the answers about one item into one text, so that two references can be compared with a
// single string comparison. The error codes are part of it, so failures must agree as well. Fields
// outside the asked set start at zero in both texts, and a difference there would show too.
std::string CatalogText(const FSRef& reference, FSCatalogInfoBitmap which) {
  FSCatalogInfo catalog{};
  OSErr error = FSGetCatalogInfo(&reference, which, &catalog, nullptr, nullptr, nullptr);
  Boolean folder = false, aliased = false;
  // FSResolveAliasFile changes the reference it is given, so it gets a copy.
  FSRef resolved = reference;
  OSErr resolve = FSResolveAliasFile(&resolved, false, &folder, &aliased);
  return std::to_string(error) + " flags " + std::to_string(catalog.nodeFlags) + " volume " +
         std::to_string(catalog.volume) + " parent " + std::to_string(catalog.parentDirID) +
         " node " + std::to_string(catalog.nodeID) + " modified " +
         std::to_string(catalog.contentModDate.lowSeconds) + " mode " +
         std::to_string(catalog.permissions[2]) + " size " +
         std::to_string(catalog.dataLogicalSize) + " valence " + std::to_string(catalog.valence) +
         " resolve " + std::to_string(resolve) + " " + std::to_string(folder) +
         std::to_string(aliased);
}

// The filter's findings about each item, kept here because a filter without captures can reach
// just globals and statics. The key is the full path in one test and the bare file name in
// another.
std::map<std::string, std::string> gAnswers;

TEST_F(BrowserTest, TheFilterLearnsWhatTheDiskSays) {
  fs::create_directory_symlink(mScratch / "A folder", mScratch / "link to folder");
  fs::create_symlink(mScratch / "gone", mScratch / "dangling link");
  gAnswers.clear();
  // One round asks for all the listed facts, the other for the volume alone, a question that can
  // be answered by a different route.
  for (FSCatalogInfoBitmap which : {kEverything, FSCatalogInfoBitmap{kFSCatInfoVolume}}) {
    SCOPED_TRACE(which);
    // A captured variable would keep the lambda from becoming a plain function pointer; a static
    // can be used without capture. It is assigned on its own line because an initializer would run
    // in the first round only.
    static FSCatalogInfoBitmap sWhich;
    sWhich = which;
    mBrowser.filter = [](AEDesc* item, void*, void*, NavFilterModes) -> Boolean {
      FSRef reference;
      UInt8 path[4096];
      AEGetDescData(item, &reference, sizeof reference);
      FSRefMakePath(&reference, path, sizeof path);
      gAnswers[reinterpret_cast<char*>(path)] = CatalogText(reference, sWhich);
      return true;
    };
    gAnswers.clear();
    ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
    // Six visible items from SetUp, the refused "hidden by filter" among them, and the two links.
    // ".invisible" is not asked about.
    ASSERT_EQ(gAnswers.size(), 8u);
    for (const auto& [path, answer] : gAnswers) {
      // The listing is over by now, so this reference comes from the path alone and owes nothing
      // to what the listing knew.
      FSRef reference;
      ASSERT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &reference, nullptr),
                noErr);
      EXPECT_EQ(answer, CatalogText(reference, which)) << path;
    }
  }
}

// The reference and descriptor the filter gets hold while it runs; copies
// kept past it are refused rather than followed to another item.
FSRef gKeptReference;
// Filled by plain assignment in the filter: the copy shares the original's data handle and is no
// duplicate with data of its own.
AEDesc gKeptDescriptor;

TEST_F(BrowserTest, WhatTheFilterKeepsIsStaleAfterIt) {
  mBrowser.filter = [](AEDesc* item, void*, void*, NavFilterModes) -> Boolean {
    AEGetDescData(item, &gKeptReference, sizeof gKeptReference);
    gKeptDescriptor = *item;
    return true;
  };
  ASSERT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
  UInt8 path[4096];
  // The bytes of the reference were copied whole, yet it no longer leads to a path once the
  // listing has ended.
  EXPECT_EQ(FSRefMakePath(&gKeptReference, path, sizeof path), paramErr);
  FSRef copy;
  EXPECT_EQ(AEGetDescData(&gKeptDescriptor, &copy, sizeof copy), paramErr);
  // Disposing of the stale copy is refused as well, so it cannot release something that now
  // belongs to another descriptor.
  EXPECT_EQ(AEDisposeDesc(&gKeptDescriptor), paramErr);
  // The chosen item's reference is made afresh, and lasts.
  ASSERT_TRUE(mBrowser.Select({static_cast<size_t>(mBrowser.Find("c.app"))}));
  EXPECT_EQ(mBrowser.PathOf(mBrowser.selection.front()), (mScratch / "c.app").string());
}

// An item that something is mounted on is on a volume of its own, which the
// listing does not take for the folder's.
TEST_F(BrowserTest, AMountPointInTheFolderIsOnItsOwnVolume) {
  fs::path mounted = mScratch / "Mounted";
  fs::create_directories(mounted);
  // A read-only file system gives the mounted folder a flag that its parent lacks. Mounting needs
  // rights that a test run may not have, so the test is skipped without them.
  if (mount("tmpfs", mounted.c_str(), "tmpfs", MS_RDONLY, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a file system here";
  gAnswers.clear();
  mBrowser.filter = [](AEDesc* item, void*, void*, NavFilterModes) -> Boolean {
    FSRef reference;
    UInt8 path[4096];
    AEGetDescData(item, &reference, sizeof reference);
    FSRefMakePath(&reference, path, sizeof path);
    FSCatalogInfo catalog{};
    FSVolumeInfo volume{};
    FSGetCatalogInfo(&reference, kFSCatInfoVolume, &catalog, nullptr, nullptr, nullptr);
    FSGetVolumeInfo(catalog.volume, 0, nullptr, kFSVolInfoFlags, &volume, nullptr, nullptr);
    // Volume number and lock state together, such as "<number> locked", so that a wrong volume or
    // wrong flags would both show.
    gAnswers[fs::path(reinterpret_cast<char*>(path)).filename()] =
        std::to_string(catalog.volume) +
        (volume.flags & kFSVolFlagSoftwareLockedMask ? " locked" : "");
    return true;
  };
  OSStatus listed = mBrowser.GoTo(mScratch.Path().string());
  // Unmounted before the first check, because a failing ASSERT leaves the test at once and the
  // scratch folder could not be removed with the mount still in it.
  umount2(mounted.c_str(), MNT_DETACH);
  ASSERT_EQ(listed, noErr);
  EXPECT_NE(gAnswers["Mounted"], gAnswers["A folder"]);
  EXPECT_NE(gAnswers["Mounted"].find(" locked"), std::string::npos) << gAnswers["Mounted"];
  // An ordinary file shares the volume of the folder beside it, so the difference above comes from
  // the mount and not from numbering each item apart.
  EXPECT_EQ(gAnswers["apple"], gAnswers["A folder"]);
  EXPECT_EQ(gAnswers["A folder"].find(" locked"), std::string::npos);
}

// Launch Services reads the Applications folder whole to find the game, and
// the first listing after it takes the folder from that reading: the filter
// is asked the same questions in the same order and the same items are
// listed as when the folder is read anew. That reading serves no listing
// but the first, and none of a folder that has changed since.
class ListingAfterLookupTest : public BrowserTest {
 protected:
  // The base comes first, since the link made here leads to its "A folder". The additions are the
  // hard cases for telling a package: contents reached through a link, a game with no extension,
  // and a file that is merely named "Contents".
  void SetUp() override {
    BrowserTest::SetUp();
    fs::create_directory_symlink(mScratch / "A folder", mScratch / "link to folder");
    fs::create_symlink(mScratch / "gone", mScratch / "dangling link");
    fs::create_directories(mScratch / "Linked/Real");
    support::MakeGame(mScratch / "Linked/Real", "Inner.app");
    // A relative link is resolved from the folder that holds it, so this leads to
    // Linked/Real/Inner.app/Contents and makes "Linked" look like a package.
    fs::create_directory_symlink("Real/Inner.app/Contents", mScratch / "Linked/Contents");
    support::MakeGame(mScratch.Path(), "Game without its extension");
    fs::create_directories(mScratch / "With a file");
    support::WriteFile(mScratch / "With a file/Contents", "not a folder\n");
  }
  void Lookup() {
    FSRef game;
    // The game found is not used; the call is made for the reading of the folder that it leaves
    // behind. A failing ASSERT here ends Lookup but not the test that called it.
    ASSERT_EQ(LSGetApplicationForInfo('APPL', 'Vlmr', CFSTR(".app"), kLSRolesAll, &game, nullptr),
              noErr);
  }
  // What a listing of the scratch folder shows and asks the filter.
  std::string Listing() {
    gFiltered.clear();
    // EXPECT and not ASSERT, which cannot be used in a function that returns a value.
    EXPECT_EQ(mBrowser.GoTo(mScratch.Path().string()), noErr);
    std::string text;
    // Left unsorted, unlike in the plain listing test, so that a change in the order of the
    // questions makes two texts differ.
    for (const std::string& asked : gFiltered) text += "asked " + asked + "\n";
    for (const NavItem& item : mBrowser.items) {
      text += item.name + (item.isFolder ? " folder" : "") + (item.isPackage ? " package" : "") +
              " " + std::to_string(item.type) + " " + std::to_string(item.creator) + "\n";
    }
    return text;
  }
  // Gives a folder of the scratch folder a game's Contents, made in another
  // folder: the scratch folder itself does not change.
  void MakeAGameOf(const std::string& folder) {
    // Building the game directly in the scratch folder would change that folder's modification
    // time, and a stale reading could then be noticed for the wrong reason. Only "A folder" and
    // the target are touched.
    support::MakeGame(mScratch / "A folder", "tmp.app");
    fs::rename(mScratch / "A folder/tmp.app/Contents", mScratch / folder / "Contents");
    fs::remove_all(mScratch / "A folder/tmp.app");
  }

  // Makes the scratch folder the Applications folder that the lookup reads. The base class is
  // built first, so mScratch already has its path here.
  ScopedEnv mApplications{"TOOLBOX_APPLICATIONS", mScratch.Path().string()};
};

TEST_F(ListingAfterLookupTest, TheFirstListingIsTheLookupsReadingOfTheFolder) {
  // This listing comes before any lookup in the test and gives the text that the one after the
  // lookup must repeat.
  std::string read = Listing();
  Lookup();
  EXPECT_EQ(Listing(), read);
  ASSERT_NE(read.find("Linked folder package"), std::string::npos) << read;
  ASSERT_NE(read.find("Game without its extension folder package"), std::string::npos) << read;
  ASSERT_NE(read.find("With a file folder 1061109567"), std::string::npos) << read;
}

TEST_F(ListingAfterLookupTest, OnlyTheFirstListingTakesIt) {
  // The reading is used up by the next listing, whether that is of the same folder or of another.
  for (bool listedElsewhere : {false, true}) {
    SCOPED_TRACE(listedElsewhere ? "another folder listed first" : "this folder listed first");
    // Takes away what the first round gave Zed, so that the lookup sees a plain folder again.
    fs::remove_all(mScratch / "Zed/Contents");
    Lookup();
    if (listedElsewhere) {
      ASSERT_EQ(mBrowser.GoTo((mScratch / "A folder").string()), noErr);
    } else {
      Listing();
    }
    MakeAGameOf("Zed");  // changes Zed, not the folder that holds it
    // The lookup saw Zed as a plain folder, and the scratch folder has not changed since.
    // "package" can therefore appear only if the folder was read anew.
    EXPECT_NE(Listing().find("Zed folder package"), std::string::npos);
  }
}

TEST_F(ListingAfterLookupTest, AFolderChangedSinceIsReadAnew) {
  Lookup();
  fs::create_directories(mScratch / "Added");
  // Its modification time, set apart from any the lookup can have seen.
  struct timespec times[2] = {{0, UTIME_OMIT}, {1000000000, 0}};
  // UTIME_OMIT leaves the access time alone; just the modification time is set.
  ASSERT_EQ(utimensat(AT_FDCWD, mScratch.Path().c_str(), times, 0), 0);
  EXPECT_NE(Listing().find("Added folder"), std::string::npos);
}

TEST(NavDialog, DefaultsAllowSeveralItemsAndAnEmptyReplyHasNoSelection) {
  NavDialogCreationOptions options;
  ASSERT_EQ(NavGetDefaultDialogCreationOptions(&options), noErr);
  EXPECT_NE(options.optionFlags & kNavAllowMultipleFiles, 0u);
  NavReplyRecord reply;
  // A reply of zeros stands for one that no dialog has filled in: its selection holds no list.
  memset(&reply, 0, sizeof reply);
  FSRef reference;
  AEKeyword keyword;
  DescType type;
  Size size;
  // Items of a descriptor list count from 1, so this asks for the first.
  OSErr error = AEGetNthPtr(&reply.selection, 1, typeFSRef, &keyword, &type, &reference,
                            sizeof reference, &size);
  EXPECT_LT(error, 0) << "an empty selection answers a negative 16-bit status";
}

}  // namespace
