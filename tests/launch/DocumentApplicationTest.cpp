// Which application opens a document: the one that claims its extension,
// the platform's own programs first, TOOLBOX_OPEN above all.
#include <Carbon/LaunchServices.h>
#include <sys/stat.h>
#include <time.h>

#include <filesystem>

#include "CFBundleInternal.h"
#include "CFURLInternal.h"
#include "files/FileTests.h"

namespace {

// Builds small application bundles in a scratch folder and asks Launch Services which of them
// opens a document, or has it open one. The environment settings point the search at that folder
// for the length of each test. A lookup is answered at once, but an opened program runs in a
// process of its own, so those tests learn what it received from a file it writes and have to wait
// for it. The main bundle set for testing is shared by the whole process, so the test that sets it
// also clears it.
class DocumentApplicationTest : public PlatformTest {
 protected:
  // TOOLBOX_OPEN is given no value, because one inherited from the caller's environment would win
  // over the claims under test.
  DocumentApplicationTest()
      : apps_(scratch_ / "Applications"),
        local_("TOOLBOX_APPLICATIONS", scratch_ / "Applications"),
        home_("HOME", scratch_ / "home"),
        opener_("TOOLBOX_OPEN", std::nullopt) {}

  // A bundle that claims the extensions; its program writes its arguments,
  // one a line, to `seen` in the bundle's folder.
  std::string MakeViewer(const std::string& relative, const std::string& extensions,
                         bool withProgram = true) {
    std::string bundle = apps_ + "/" + relative;
    std::string name = bundle.substr(bundle.rfind('/') + 1);
    // Drops the four characters of ".app", so relative must end in it: "Tools/Viewer.app" gives
    // "Viewer.app" and then "Viewer", the name of both the executable entry and the program file.
    name.resize(name.size() - 4);
    std::string types;
    // Splits at single spaces: "vdoc pkgx" gives "vdoc" from 0 to 4, then "pkgx" from 5 to 9, and
    // start becomes 10, which ends the loop. Two spaces in a row would add an empty extension.
    for (size_t start = 0; start < extensions.size();) {
      size_t end = extensions.find(' ', start);
      if (end == std::string::npos) end = extensions.size();
      types += "<string>" + extensions.substr(start, end - start) + "</string>";
      start = end + 1;
    }
    WriteFile(bundle + "/Contents/Info.plist",
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
              "<key>CFBundleExecutable</key><string>" +
                  name +
                  "</string>"
                  "<key>CFBundleDocumentTypes</key><array><dict>"
                  "<key>CFBundleTypeExtensions</key><array>" +
                  types +
                  "</array>"
                  "</dict></array></dict></plist>\n");
    if (withProgram) {
      std::string program = bundle + "/Contents/MacOS/" + name;
      // The arguments go to seen.tmp, which is then renamed. A rename within a folder is atomic,
      // so a reader that stops at the first non-empty content never gets half a list.
      WriteFile(program, "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" + bundle + "/seen.tmp\"\nmv \"" +
                             bundle + "/seen.tmp\" \"" + bundle + "/seen\"\n");
      chmod(program.c_str(), 0755);
    }
    return bundle;
  }

  // The bundle LSGetApplicationForURL answers for the document, or the status.
  std::string Lookup(const std::string& document, OSStatus* status) {
    CFURLRef url = host::URLCreateWithPOSIXPath(document.c_str(), true);
    // Stays null when no application is found, which gives the empty path and skips CFRelease, as
    // that must not be called on null. A URL that is returned belongs to the caller and is
    // released here.
    CFURLRef app = nullptr;
    FSRef ref;
    *status = LSGetApplicationForURL(url, kLSRolesAll, &ref, &app);
    CFRelease(url);
    std::string path = app != nullptr ? host::URLGetPOSIXPath(app) : "";
    if (app != nullptr) CFRelease(app);
    return path;
  }

  // Polls up to 200 times, 50 ms apart, so about ten seconds at most. Running out of time gives an
  // empty string, which fails the caller's comparison.
  static std::string WaitForFile(const std::string& path) {
    for (int i = 0; i < 200; ++i) {
      std::string content = ReadFile(path);
      if (!content.empty()) return content;
      struct timespec pause = {0, 50L * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    return {};
  }

  // Must stay the first member: the others are initialised from it in the order of declaration,
  // and it is destroyed last.
  Scratch scratch_;
  std::string apps_;
  ScopedEnv local_;
  ScopedEnv home_;
  ScopedEnv opener_;
};

TEST_F(DocumentApplicationTest, TheClaimingApplicationOpensTheDocument) {
  MakeViewer("Other.app", "txt");
  std::string viewer = MakeViewer("Tools/Viewer.app", "vdoc pkgx");
  // The document is never created, so its name alone decides. The upper-case extension must match
  // the claim "vdoc", and the viewer must be found in a subfolder.
  std::string document = scratch_ / "Saved Game.VDOC";
  OSStatus status;
  EXPECT_EQ(Lookup(document, &status), viewer);
  EXPECT_EQ(status, noErr);

  CFURLRef url = host::URLCreateWithPOSIXPath(document.c_str(), false);
  EXPECT_EQ(LSOpenCFURLRef(url, nullptr), noErr);
  CFRelease(url);
  // The path contains a space; had it been split into two arguments, the file would hold two
  // lines.
  EXPECT_EQ(WaitForFile(viewer + "/seen"), document + "\n");
}

TEST_F(DocumentApplicationTest, TheOpenerSettingWinsOverAnyClaim) {
  std::string viewer = MakeViewer("Viewer.app", "vdoc");
  std::string script = scratch_ / "opener.sh";
  // $0 is the script's own path, so the output lands beside it as opener.sh.seen. The script runs
  // through /bin/sh and needs no execute permission.
  WriteFile(script, "echo \"$1\" > \"$0.seen\"\n");
  ScopedEnv opener("TOOLBOX_OPEN", "/bin/sh " + script);
  std::string document = scratch_ / "game.vdoc";
  CFURLRef url = host::URLCreateWithPOSIXPath(document.c_str(), false);
  EXPECT_EQ(LSOpenCFURLRef(url, nullptr), noErr);
  CFRelease(url);
  EXPECT_EQ(WaitForFile(script + ".seen"), document + "\n");
  // Checked once the opener has reported, to show that the claiming viewer was not started as
  // well.
  EXPECT_FALSE(std::filesystem::exists(viewer + "/seen"));
}

TEST_F(DocumentApplicationTest, PackagesOpenInThePlatformsInstaller) {
  // An application of the Applications folder that claims packages comes
  // after the platform's own program beside the running program's bundle.
  std::string packager = MakeViewer("Packager.app", "pkg");
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  OSStatus status;
  EXPECT_EQ(Lookup(scratch_ / "Update (US).pkg", &status), INSTALLER_BUNDLE);
  EXPECT_EQ(status, noErr);
  EXPECT_EQ(Lookup(scratch_ / "UPDATE.PKG", &status), INSTALLER_BUNDLE);
  // A bundle with no installer beside it finds none in the build tree.
  std::string lone = scratch_ / "Elsewhere/Update.app";
  MakeBundle(lone, "APPL", "VlUp");
  host::BundleSetMainBundleForTesting(lone.c_str());
  // The same name that went to the installer now goes to the packager, so its claim was valid all
  // along and merely came second.
  EXPECT_EQ(Lookup(scratch_ / "Update (US).pkg", &status), packager);
  host::BundleSetMainBundleForTesting(nullptr);
}

TEST_F(DocumentApplicationTest, NoClaimNoApplication) {
  // The bundle claims vdoc but has no program to run, so its claim must not be answered.
  MakeViewer("NoProgram.app", "vdoc", false);
  const std::string documents[] = {scratch_ / "game.vdoc", scratch_ / "no-extension",
                                   scratch_ / ".vdoc"};
  for (const std::string& document : documents) {
    OSStatus status;
    EXPECT_EQ(Lookup(document, &status), "") << document;
    EXPECT_EQ(status, kLSApplicationNotFoundErr) << document;
  }
  EXPECT_EQ(LSGetApplicationForURL(nullptr, kLSRolesAll, nullptr, nullptr), paramErr);
}

}  // namespace
