// Application lookup by type, creator and extension over real bundles in
// scratch Applications folders.
#include <Carbon/LaunchServices.h>

#include <filesystem>

#include "CFURLInternal.h"
#include "files/FileTests.h"

namespace {

// Bundles are built below one scratch directory, which TOOLBOX_APPLICATIONS and HOME point into
// while a test runs, and LSGetApplicationForInfo is asked for them by type, creator and extension.
// Lookup turns its answer into a path, or an empty string, and hands the status back separately. A
// bundle must exist before the lookup meant to find it.
class ApplicationLookupTest : public PlatformTest {
 protected:
  ApplicationLookupTest()
      : apps_(scratch_ / "Applications"),
        localSetting_("TOOLBOX_APPLICATIONS", scratch_ / "Applications"),
        home_("HOME", scratch_ / "home") {
    std::filesystem::create_directories(apps_);
  }

  // The path LSGetApplicationForInfo answers, checked against its URL; the
  // status when it fails.
  std::string Lookup(OSType type, OSType creator, CFStringRef extension, OSStatus* status) {
    FSRef ref;
    CFURLRef url = nullptr;
    *status = LSGetApplicationForInfo(type, creator, extension, kLSRolesAll, &ref, &url);
    // A failed call must leave no URL behind. Since url starts as null, an output left untouched
    // passes as well as a cleared one.
    if (*status != noErr) {
      EXPECT_EQ(url, nullptr);
      return {};
    }
    UInt8 path[4096];
    EXPECT_EQ(FSRefMakePath(&ref, path, sizeof path), noErr);
    // Both outputs must name the same bundle, so the path taken from the FSRef can stand for
    // either.
    EXPECT_STREQ(host::URLGetPOSIXPath(url), reinterpret_cast<char*>(path));
    EXPECT_TRUE(CFURLHasDirectoryPath(url));
    CFRelease(url);
    return reinterpret_cast<char*>(path);
  }

  // Must stay first: the members below take their paths from it, and members are initialised in
  // the order of declaration.
  Scratch scratch_;
  std::string apps_;
  ScopedEnv localSetting_;
  ScopedEnv home_;
};

TEST_F(ApplicationLookupTest, TypeCreatorAndExtensionMustAllMatch) {
  MakeBundle(apps_ + "/Velmara.app", "APPL", "Vlmr");
  MakeBundle(apps_ + "/Games/Other.app", "APPL", "Othr");
  MakeBundle(apps_ + "/Games/Deep/Deep.app", "APPL", "Deep");  // three levels: not known
  MakeBundle(apps_ + "/Tool.app", "BNDL", "Tool");
  MakeBundle(apps_ + "/Velmara.app/Contents/Inner.app", "APPL", "Innr");  // inside a bundle
  MakeBundle(apps_ + "/Plain/Folder", "APPL", "Fldr");                    // not an .app
  // Pkg.app gets a PkgInfo but no Info.plist, so its codes can only come from the eight characters
  // APPLPkgi: type APPL, creator Pkgi.
  std::filesystem::create_directories(apps_ + "/Pkg.app/Contents");
  WriteFile(apps_ + "/Pkg.app/Contents/PkgInfo", "APPLPkgi");
  // Lies outside apps_, so it is reached only through HOME.
  MakeBundle(scratch_ / "home/Applications/Mine.app", "APPL", "Mine");

  // The extension matches with or without its dot and in either case, and null sets no condition.
  // An unknown type or creator leaves that field open, while the others must still match.
  struct Case {
    OSType type, creator;
    CFStringRef extension;
    std::string expected;  // empty: not found
  } cases[] = {
      {'APPL', 'Vlmr', CFSTR(".app"), apps_ + "/Velmara.app"},
      {'APPL', 'Vlmr', CFSTR("APP"), apps_ + "/Velmara.app"},
      {'APPL', 'Vlmr', nullptr, apps_ + "/Velmara.app"},
      {'APPL', 'Vlmr', CFSTR(".txt"), ""},
      {'APPL', 'Othr', CFSTR(".app"), apps_ + "/Games/Other.app"},
      {'APPL', 'Deep', CFSTR(".app"), ""},
      {'APPL', 'Nope', CFSTR(".app"), ""},
      {'APPL', 'Tool', CFSTR(".app"), ""},
      {'BNDL', 'Tool', CFSTR(".app"), apps_ + "/Tool.app"},
      {'APPL', 'Innr', CFSTR(".app"), ""},
      {'APPL', 'Fldr', CFSTR(".app"), ""},
      {'APPL', 'Pkgi', CFSTR(".app"), apps_ + "/Pkg.app"},
      {'APPL', 'Mine', CFSTR(".app"), scratch_ / "home/Applications/Mine.app"},
      {kLSUnknownType, 'Othr', CFSTR(".app"), apps_ + "/Games/Other.app"},
      {0x3F3F3F3F, 'Othr', CFSTR(".app"), apps_ + "/Games/Other.app"},
      {'BNDL', kLSUnknownCreator, CFSTR(".app"), apps_ + "/Tool.app"},
  };
  for (const Case& item : cases) {
    // Names the row in failures raised inside Lookup too; the codes print as decimal numbers.
    SCOPED_TRACE(std::to_string(item.type) + "/" + std::to_string(item.creator));
    OSStatus status;
    std::string found = Lookup(item.type, item.creator, item.extension, &status);
    if (item.expected.empty()) {
      EXPECT_EQ(status, kLSApplicationNotFoundErr);
    } else {
      EXPECT_EQ(status, noErr);
      EXPECT_EQ(found, item.expected);
    }
  }
}

TEST_F(ApplicationLookupTest, SeveralCopiesGiveTheSmallestPathWithoutRegardToCase) {
  // Compared by bytes, Beta would come first, since B is 66 and a is 97; without regard to case,
  // alpha does. Zeta is made first, so creation order would give another answer as well.
  for (const char* folder : {"Zeta", "alpha", "Beta"}) {
    MakeBundle(apps_ + "/" + folder + "/Velmara.app", "APPL", "Vlmr");
  }
  OSStatus status;
  EXPECT_EQ(Lookup('APPL', 'Vlmr', CFSTR(".app"), &status), apps_ + "/alpha/Velmara.app");
  EXPECT_EQ(status, noErr);
}

TEST_F(ApplicationLookupTest, OutputsAreOptionalAndFaultsAnswerByName) {
  MakeBundle(apps_ + "/Velmara.app", "APPL", "Vlmr");
  EXPECT_EQ(LSGetApplicationForInfo('APPL', 'Vlmr', CFSTR(".app"), kLSRolesAll, nullptr, nullptr),
            noErr);
  FSRef ref;
  EXPECT_EQ(LSGetApplicationForInfo('APPL', 'Vlmr', CFSTR(".app"), kLSRolesAll, &ref, nullptr),
            noErr);
  // The same call has just succeeded, so -43 can only come from the injected fault.
  FaultInject("LSGetApplicationForInfo", -43, 1);
  EXPECT_EQ(LSGetApplicationForInfo('APPL', 'Vlmr', CFSTR(".app"), kLSRolesAll, &ref, nullptr),
            -43);
}

TEST_F(ApplicationLookupTest, MissingApplicationsFolderKnowsNothing) {
  // Replaces the fixture's setting with a folder that is never made. The home folder holds no
  // bundles here either, so the answer must be the ordinary not-found status.
  ScopedEnv missing("TOOLBOX_APPLICATIONS", scratch_ / "none");
  OSStatus status;
  Lookup('APPL', 'Vlmr', CFSTR(".app"), &status);
  EXPECT_EQ(status, kLSApplicationNotFoundErr);
}

}  // namespace
