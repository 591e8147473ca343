// FindFolder: where the Applications folders are, and that the local one is
// never made.
#include <Carbon/Folders.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>

#include "files/FileTests.h"

namespace {

using FolderTest = PlatformTest;

// The folder FindFolder answered, as a path; its OSErr otherwise.
std::string Found(FSVolumeRefNum domain, Boolean create, OSErr* status) {
  FSVolumeRefNum volume = 0;
  SInt32 folderID = 0;
  *status = FindFolder(domain, kApplicationsFolderType, create, &volume, &folderID);
  // On failure the path is empty and the caller goes by the status alone.
  if (*status != noErr) return {};
  FSSpec fileSpec;
  FSRef ref;
  UInt8 path[4096];
  // A null name makes the spec stand for the folder itself. From there the way is spec, reference,
  // path, and a failure at any step ends the chain.
  if (FSMakeFSSpec(volume, folderID, nullptr, &fileSpec) != noErr ||
      FSpMakeFSRef(&fileSpec, &ref) != noErr || FSRefMakePath(&ref, path, sizeof path) != noErr) {
    // The status stays noErr here, so this marker makes the caller's comparison of paths fail.
    return "<unreachable>";
  }
  return reinterpret_cast<char*>(path);
}

TEST_F(FolderTest, LocalApplicationsFolder) {
  Scratch scratch;
  mkdir((scratch / "Apps").c_str(), 0755);
  // The last case depends on the machine: with no setting, /Applications comes first, then /opt,
  // and with neither the answer is fnfErr. The test looks at the disk to know which to expect.
  bool hasApplications = std::filesystem::is_directory("/Applications");
  bool hasOpt = std::filesystem::is_directory("/opt");
  struct Case {
    std::optional<std::string> setting;
    std::string expected;  // empty: fnfErr
  } cases[] = {
      {scratch / "Apps", scratch / "Apps"},
      {scratch / "Apps/", scratch / "Apps"},
      {scratch / "Missing", ""},
      {std::nullopt, hasApplications ? "/Applications"
                     : hasOpt        ? "/opt"
                                     : ""},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.setting.value_or("(unset)"));
    ScopedEnv env("TOOLBOX_APPLICATIONS", item.setting);
    for (FSVolumeRefNum domain : {kLocalDomain, kOnSystemDisk}) {
      OSErr status;
      // Asks for creation even where the folder is missing, because the local folder must not be
      // made in spite of that. The check after the loop relies on it.
      std::string path = Found(domain, kCreateFolder, &status);
      if (item.expected.empty()) {
        EXPECT_EQ(status, fnfErr);
      } else {
        EXPECT_EQ(status, noErr);
        EXPECT_EQ(path, item.expected);
      }
    }
  }
  EXPECT_FALSE(std::filesystem::exists(scratch / "Missing")) << "the local folder was made";
}

TEST_F(FolderTest, UserApplicationsFolderIsMadeOnlyWhenAsked) {
  Scratch scratch;
  // Moves the home folder into the scratch folder, so the Applications folder made below is not
  // put in the real one and goes when the test ends.
  ScopedEnv home("HOME", scratch.path());
  OSErr status;
  // Must run before the call that creates: the folder is still absent, so this shows that asking
  // without the create flag reports fnfErr.
  Found(kUserDomain, kDontCreateFolder, &status);
  EXPECT_EQ(status, fnfErr);
  EXPECT_EQ(Found(kUserDomain, kCreateFolder, &status), scratch / "Applications");
  EXPECT_EQ(status, noErr);
}

TEST_F(FolderTest, UnknownDomainsAndTypes) {
  FSVolumeRefNum volume = 0;
  SInt32 folderID = 0;
  EXPECT_EQ(FindFolder(kNetworkDomain, kApplicationsFolderType, false, &volume, &folderID), fnfErr);
  EXPECT_EQ(FindFolder(kLocalDomain, 'xxxx', false, &volume, &folderID), fnfErr);
  EXPECT_EQ(FindFolder(kLocalDomain, kApplicationsFolderType, false, nullptr, &folderID), paramErr);
  // The fault is armed for one call: the first FindFolder answers the injected status and the same
  // call repeated succeeds.
  FaultInject("FindFolder", -35, 1);
  EXPECT_EQ(FindFolder(kLocalDomain, kTemporaryFolderType, false, &volume, &folderID), -35);
  EXPECT_EQ(FindFolder(kLocalDomain, kTemporaryFolderType, false, &volume, &folderID), noErr);
}

}  // namespace
