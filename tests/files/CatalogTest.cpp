// Catalog information and FSSpecs: volumes, folder IDs, and the
// way back from an FSSpec to the item.
#include <Carbon/Files.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstring>

#include "files/FileTests.h"

namespace {

using CatalogTest = PlatformTest;

// Checks the ways between a path, an FSRef, catalog information and an FSSpec, on real files in a
// scratch folder and on the system's root. Most tests read a volume and folder ID from the
// catalog, build an FSSpec from them and turn it back into a path, which must be the one they
// began with. The small helpers carry out these conversions; the rest covers names and IDs that
// must be refused, and an injected fault.
FSRef RefOf(const std::string& path) {
  FSRef ref{};
  EXPECT_EQ(FSPathMakeRef(reinterpret_cast<const UInt8*>(path.c_str()), &ref, nullptr), noErr);
  return ref;
}

std::string SpecPath(const FSSpec& fileSpec) {
  FSRef ref;
  if (FSpMakeFSRef(&fileSpec, &ref) != noErr) return "<none>";
  UInt8 path[4096];
  if (FSRefMakePath(&ref, path, sizeof path) != noErr) return "<none>";
  return reinterpret_cast<char*>(path);
}

// The name is a Pascal string, with its length in byte 0 and no terminator, so the length is
// passed along: 3, 'N', 'e', 'w' gives "New".
std::string SpecName(const FSSpec& fileSpec) {
  return std::string(reinterpret_cast<const char*>(fileSpec.name + 1), fileSpec.name[0]);
}

// Holds a text as a Pascal string for the calls that want one. The text may have at most 255
// bytes, which is all that the length byte can count and the array can hold.
struct Pascal {
  explicit Pascal(const std::string& text) {
    bytes[0] = static_cast<unsigned char>(text.size());
    std::memcpy(bytes + 1, text.data(), text.size());
  }
  unsigned char bytes[256];
};

// The information starts zeroed, so a field that was not asked for reads as 0 unless the call
// fills it.
FSCatalogInfo Catalog(const std::string& path, FSCatalogInfoBitmap which) {
  FSRef ref = RefOf(path);
  FSCatalogInfo info{};
  EXPECT_EQ(FSGetCatalogInfo(&ref, which, &info, nullptr, nullptr, nullptr), noErr);
  return info;
}

// The app lies directly in Velmara, so its parent ID is that folder's own ID. Volume and ID
// together must therefore lead back to the folder without its path.
TEST_F(CatalogTest, VolumeAndParentLeadBackToTheFolderThatHoldsTheItem) {
  Scratch scratch;
  std::string folder = scratch / "Velmara";
  MakeBundle(folder + "/Velmara.app", "APPL", "Vlmr");
  FSCatalogInfo info = Catalog(folder + "/Velmara.app",
                               kFSCatInfoVolume | kFSCatInfoParentDirID | kFSCatInfoNodeFlags);
  EXPECT_NE(info.volume, 0);
  EXPECT_TRUE(info.nodeFlags & kFSNodeIsDirectoryMask);

  // An empty name: the folder itself, as its own parent holds it.
  FSSpec fileSpec;
  ASSERT_EQ(
      FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID), Pascal("").bytes, &fileSpec),
      noErr);
  EXPECT_EQ(SpecName(fileSpec), "Velmara");
  // The unary plus passes a copied value, so EXPECT_EQ binds its reference to that and not to the
  // field itself.
  EXPECT_EQ(+fileSpec.parID,
            static_cast<SInt32>(Catalog(folder, kFSCatInfoParentDirID).parentDirID));
  EXPECT_EQ(SpecPath(fileSpec), folder);
  FSSpec nullName;
  ASSERT_EQ(FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID), nullptr, &nullName),
            noErr);
  // Compares all the bytes, so those behind the end of the name must agree as well, not just the
  // name's length and text.
  EXPECT_EQ(std::memcmp(&fileSpec, &nullName, sizeof fileSpec), 0);

  // A name: the item in that folder, and the FSSpec FSGetCatalogInfo gives.
  FSSpec named;
  ASSERT_EQ(FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID),
                         Pascal("Velmara.app").bytes, &named),
            noErr);
  EXPECT_EQ(SpecPath(named), folder + "/Velmara.app");
  FSRef app = RefOf(folder + "/Velmara.app");
  FSSpec fromCatalog;
  ASSERT_EQ(FSGetCatalogInfo(&app, kFSCatInfoNone, nullptr, nullptr, &fromCatalog, nullptr), noErr);
  EXPECT_EQ(std::memcmp(&named, &fromCatalog, sizeof named), 0);

  // A name that is not there yet: the FSSpec is made, the answer is fnfErr.
  FSSpec missing;
  EXPECT_EQ(FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID), Pascal("New").bytes,
                         &missing),
            fnfErr);
  EXPECT_EQ(SpecName(missing), "New");
  FSRef none;
  // An FSSpec can name an item that does not exist, but an FSRef cannot be made from it.
  EXPECT_EQ(FSpMakeFSRef(&missing, &none), fnfErr);
}

TEST_F(CatalogTest, ParentReferenceAndNodeFlags) {
  Scratch scratch;
  WriteFile(scratch / "file", "12345");
  symlink((scratch / "file").c_str(), (scratch / "link").c_str());
  FSRef file = RefOf(scratch / "file");
  FSRef parent;
  FSCatalogInfo info{};
  ASSERT_EQ(FSGetCatalogInfo(&file, kFSCatInfoNodeFlags | kFSCatInfoDataSizes, &info, nullptr,
                             nullptr, &parent),
            noErr);
  EXPECT_EQ(info.nodeFlags & kFSNodeIsDirectoryMask, 0);
  // The five characters written above, with nothing added for an ending.
  EXPECT_EQ(+info.dataLogicalSize, 5u);
  UInt8 path[4096];
  ASSERT_EQ(FSRefMakePath(&parent, path, sizeof path), noErr);
  EXPECT_EQ(reinterpret_cast<char*>(path), scratch.path());
  // A link to a file, like an alias file, is a file; a link to a folder too.
  symlink(scratch.path().c_str(), (scratch / "folder link").c_str());
  for (const char* name : {"link", "folder link"}) {
    EXPECT_EQ(Catalog(scratch / name, kFSCatInfoNodeFlags).nodeFlags & kFSNodeIsDirectoryMask, 0)
        << name;
  }
  // The file and the two links make three: each link counts as one item, and the folder behind the
  // second is not counted into.
  EXPECT_EQ(+Catalog(scratch.path(), kFSCatInfoValence).valence, 3u);
}

TEST_F(CatalogTest, RootAndOtherVolumes) {
  // The root has no real parent, so it reports the fixed ID fsRtParID there and fsRtDirID as its
  // own. An item directly under it, such as /etc, has fsRtDirID as its parent.
  FSCatalogInfo root = Catalog("/", kFSCatInfoVolume | kFSCatInfoParentDirID | kFSCatInfoNodeID);
  EXPECT_EQ(+root.parentDirID, static_cast<UInt32>(fsRtParID));
  EXPECT_EQ(+root.nodeID, static_cast<UInt32>(fsRtDirID));
  FSSpec fileSpec;
  ASSERT_EQ(FSMakeFSSpec(root.volume, fsRtDirID, nullptr, &fileSpec), noErr);
  EXPECT_EQ(SpecPath(fileSpec), "/");
  FSCatalogInfo etc = Catalog("/etc", kFSCatInfoVolume | kFSCatInfoParentDirID);
  EXPECT_EQ(+etc.parentDirID, static_cast<UInt32>(fsRtDirID));

  struct stat rootStatus, procStatus;
  ASSERT_EQ(stat("/", &rootStatus), 0);
  // Runs only where /proc exists on a device other than the root's. A different device must then
  // give a different volume number, and two items in /proc the same one.
  if (stat("/proc/self", &procStatus) == 0 && procStatus.st_dev != rootStatus.st_dev) {
    FSCatalogInfo proc = Catalog("/proc/self", kFSCatInfoVolume);
    EXPECT_NE(proc.volume, root.volume);
    EXPECT_EQ(Catalog("/proc/version", kFSCatInfoVolume).volume, proc.volume);
  }
}

TEST_F(CatalogTest, FolderIDsFollowTheFolderNotThePath) {
  Scratch scratch;
  mkdir((scratch / "before").c_str(), 0755);
  WriteFile(scratch / "before/item", "x");
  FSCatalogInfo info = Catalog(scratch / "before/item", kFSCatInfoVolume | kFSCatInfoParentDirID);
  std::rename((scratch / "before").c_str(), (scratch / "after").c_str());
  FSSpec fileSpec;
  // The ID was learned under the old path and nothing has looked at the new one yet, so it leads
  // nowhere until the catalog call below meets the folder again.
  EXPECT_EQ(FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID), nullptr, &fileSpec),
            dirNFErr);
  // Seen again where it is now, the folder keeps its ID.
  FSCatalogInfo again = Catalog(scratch / "after/item", kFSCatInfoParentDirID);
  EXPECT_EQ(+again.parentDirID, +info.parentDirID);
  ASSERT_EQ(FSMakeFSSpec(info.volume, static_cast<SInt32>(info.parentDirID), nullptr, &fileSpec),
            noErr);
  EXPECT_EQ(SpecPath(fileSpec), scratch / "after");
}

TEST_F(CatalogTest, SpecificationsRefuseWhatTheyCannotName) {
  Scratch scratch;
  // One character more than the 63 that an FSSpec's name can hold. The file is really created, so
  // the refusal comes from the name's length and not from a missing item.
  std::string longName(64, 'n');
  WriteFile(scratch / longName, "x");
  FSCatalogInfo folder = Catalog(scratch.path(), kFSCatInfoVolume | kFSCatInfoNodeID);
  FSSpec fileSpec;
  // Each row has a single thing wrong. The three bad names come with a valid volume and folder,
  // the unknown folder ID with a valid volume, and the unknown volume with a valid folder ID, so
  // each error has one possible cause.
  struct Case {
    FSVolumeRefNum volume;
    SInt32 folderID;
    std::string name;
    OSErr expected;
  } cases[] = {
      {folder.volume, static_cast<SInt32>(folder.nodeID), longName, bdNamErr},
      {folder.volume, static_cast<SInt32>(folder.nodeID), "a/b", bdNamErr},
      {folder.volume, static_cast<SInt32>(folder.nodeID), "..", bdNamErr},
      {folder.volume, 0x7FFFFFF0, "", dirNFErr},
      {12345, static_cast<SInt32>(folder.nodeID), "", nsvErr},
  };
  for (const Case& item : cases) {
    EXPECT_EQ(FSMakeFSSpec(item.volume, item.folderID, Pascal(item.name).bytes, &fileSpec),
              item.expected)
        << item.name << " in " << item.folderID;
  }
  FSRef ref = RefOf(scratch / longName);
  FSCatalogInfo info;
  // Asking for the FSSpec is what fails here, as the name does not fit. The next call leaves it
  // out and succeeds on the same file.
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, &fileSpec, nullptr), bdNamErr);
  EXPECT_EQ(FSGetCatalogInfo(&ref, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
}

TEST_F(CatalogTest, FaultsAnswerByName) {
  FSRef root = RefOf("/");
  // The 1 limits the fault to a single call: the first answers fnfErr, the second works again.
  FaultInject("FSGetCatalogInfo", fnfErr, 1);
  FSCatalogInfo info;
  EXPECT_EQ(FSGetCatalogInfo(&root, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), fnfErr);
  EXPECT_EQ(FSGetCatalogInfo(&root, kFSCatInfoVolume, &info, nullptr, nullptr, nullptr), noErr);
}

}  // namespace
