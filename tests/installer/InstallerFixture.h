// Set-up for the installer's end-to-end tests: a game and a small package
// made on disk by the test, hand-off files in a folder of the test's own
// (the package names it), and the built installer run as a user would. The
// package is signed with the build's demo publisher key, which the built
// installer trusts, each time the installer is run, so that whatever a test
// changes in it is signed too; a test of unsigned or tampered packages turns
// that off (mSignBeforeRun).
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <string>
#include <vector>

#include "Digest.h"
#include "Minisign.h"
#include "PackageFolder.h"
#include "PackageSigning.h"
#include "PayloadWriter.h"
#include "TrustedKeys.h"
#include "support/Orphans.h"
#include "support/RunningGame.h"
#include "support/Updater.h"

namespace installer {

// The testing copy, with the engine's test stops (TestStop.h); the installer
// users get has none.
inline const std::string kProgram = INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer";
inline const std::string kShippedProgram = INSTALLER_BUNDLE "/Contents/MacOS/Installer";
// The build's tool that makes (and signs) packages.
inline const std::string kMakePackage = UPDATE_BUILD_DIR "/tools/MakePackage";
// The build's demo publisher key, and the built installer's trust in it.
inline const std::string kPublisherKey = UPDATE_BUILD_DIR "/demo/publisher.key";
inline const std::string kPublisherPublicKey = UPDATE_BUILD_DIR "/demo/publisher.pub";
// The ID of a minisign public key file's key, as the installer shows it.
inline std::string KeyIdOf(const fs::path& publicKey) {
  MinisignPublicKey key;
  std::string why;
  EXPECT_TRUE(ParsePublicKey(support::ReadFile(publicKey), &key, &why)) << publicKey << ": " << why;
  return KeyIdText(key.id);
}
// A copy of the built installer's bundle in `where` (without its front-end
// modules): what an installer trusts goes with its bundle, wherever it is.
inline fs::path CopyInstallerBundle(const fs::path& where) {
  fs::path bundle = where / "Installer.app";
  const fs::path built = INSTALLER_BUNDLE;
  fs::create_directories(bundle / "Contents/MacOS");
  fs::copy(built / "Contents/Info.plist", bundle / "Contents/Info.plist");
  fs::copy(built / "Contents/MacOS/Installer", bundle / "Contents/MacOS/Installer");
  fs::copy(built / "Contents/Resources", bundle / "Contents/Resources",
           fs::copy_options::recursive);
  return bundle;
}
inline PackageTrust BuiltInstallerTrust() {
  PackageTrust trust;
  trust.keysFolder = INSTALLER_BUNDLE "/Contents/Resources/TrustedKeys";
  return trust;
}
// The game's creator in these tests: no other test's process has it.
inline const std::string kCreator = "Tsti";

// A tree as the tests compare it: each path below the root with its type,
// mode and content (or link target).
using Tree = std::map<std::string, std::string>;

inline Tree Snapshot(const fs::path& root) {
  Tree tree;
  std::error_code error;
  if (!fs::exists(fs::symlink_status(root, error))) return tree;
  for (auto it = fs::recursive_directory_iterator(root, error); it != fs::end(it); ++it) {
    const fs::path& path = it->path();
    std::string relative = path.lexically_relative(root).string();
    struct stat status;
    lstat(path.c_str(), &status);
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", status.st_mode & 07777);
    if (S_ISLNK(status.st_mode)) {
      tree[relative] = "link " + fs::read_symlink(path).string();
    } else if (S_ISDIR(status.st_mode)) {
      tree[relative] = std::string("folder ") + mode;
    } else if (S_ISREG(status.st_mode)) {
      std::string content = support::ReadFile(path);
      if (content.size() > 4096) {
        Sha256 digest;
        digest.Update(content.data(), content.size());
        content = "sha256 " + digest.Finish();
      }
      tree[relative] = std::string("file ") + mode + " " + content;
    } else {
      tree[relative] = std::string("special ") + mode;
    }
  }
  return tree;
}

inline std::string Describe(const Tree& tree) {
  std::string text;
  for (auto& [path, what] : tree) text += "  " + path + ": " + what.substr(0, 60) + "\n";
  return text;
}

inline ino_t InodeOf(const fs::path& path) {
  struct stat status;
  return lstat(path.c_str(), &status) == 0 ? status.st_ino : 0;
}

struct Result {
  int exitStatus = -1;
  std::string out;
  std::string err;
  std::string Text() const { return "status " + std::to_string(exitStatus) + "\n" + out + err; }
};

// Whether this run of the tests has every update applied file by file (the
// per-file commit), which the fixtures' small games would otherwise never get.
inline bool PerFileCommit() {
  const char* limit = getenv("INSTALLER_TEST_EXCHANGE_LIMIT");
  return limit != nullptr && std::string(limit) == "0";
}

// Waits for what the installer left running once it had said it was done:
// the removal of the old copy.
inline void WaitForRemovals() {
  support::WaitForOrphans(kProgram);
  support::WaitForOrphans(kShippedProgram);
}

// Runs the program with the arguments and the environment, its output
// and errors kept in the scratch folder; then waits for what it left running.
inline Result RunProgram(const std::vector<std::string>& arguments,
                         const std::map<std::string, std::string>& environment,
                         const fs::path& scratch) {
  Result result;
  result.exitStatus =
      support::SpawnProgram(arguments, environment, scratch / "run.err", scratch / "run.out");
  WaitForRemovals();
  result.out = support::ReadFile(scratch / "run.out");
  result.err = support::ReadFile(scratch / "run.err");
  return result;
}

// What a package declares and holds.
struct PackagePlan {
  std::string identifier = "com.example.test.pkg";
  std::string version = "1.0.6";
  std::string type = "APPL";
  std::string creator = kCreator;
  std::vector<std::string> resources = {"GameData"};
  std::vector<std::string> removed = {"Contents/Resources/GameData/intro.mov"};
  // Written into the payload's folder, relative to the bundle; a value that
  // starts with "-> " makes a symbolic link.
  std::map<std::string, std::string> files = {
      {"Contents/Info.plist", ""},  // the game's Info.plist at the package's version
      {"Contents/MacOS/Velmara", "#!/bin/sh\necho new program\n"},
      {"Contents/Resources/GameData/world.dat", "the new world\n"},
      {"Contents/Resources/GameData/levels/level2.dat", "level two\n"},
      {"Contents/Resources/Current", "-> GameData/levels"},
  };
};

// What a game holds; the same conventions.
struct GamePlan {
  std::string version = "1.0.5";
  std::string creator = kCreator;
  std::map<std::string, std::string> files = {
      {"Contents/Info.plist", ""},
      // Runs until its input ends, and starts nothing meanwhile.
      {"Contents/MacOS/Velmara", "#!/bin/sh\nread line\n"},
      {"Contents/Resources/GameData/world.dat", "the old world\n"},
      {"Contents/Resources/GameData/textures.pak", "textures, unchanged\n"},
      {"Contents/Resources/GameData/intro.mov", "an intro that goes\n"},
      {"Contents/Resources/Data", "-> GameData"},
  };
};

inline std::string GameInfoPlist(const std::string& version, const std::string& creator) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
         "<key>CFBundleExecutable</key><string>Velmara</string>\n"
         "<key>CFBundlePackageType</key><string>APPL</string>\n"
         "<key>CFBundleSignature</key><string>" +
         creator + "</string>\n<key>CFBundleShortVersionString</key><string>" + version +
         "</string>\n<key>CFBundleVersion</key><string>" + version + "</string>\n</dict></plist>\n";
}

// Writes the files of a plan below root.
inline void WriteTree(const fs::path& root, const std::map<std::string, std::string>& files,
                      const std::string& infoPlist) {
  fs::create_directories(root);
  for (auto& [relative, content] : files) {
    fs::path path = root / relative;
    fs::create_directories(path.parent_path());
    if (content.rfind("-> ", 0) == 0) {
      fs::create_symlink(content.substr(3), path);
      continue;
    }
    support::WriteFile(path, relative == "Contents/Info.plist" ? infoPlist : content);
    if (relative.rfind("Contents/MacOS/", 0) == 0) chmod(path.c_str(), 0755);
  }
}

using support::RunningGame;

// XDG_DATA_HOME for an install run in this process.
class ScopedData {
 public:
  explicit ScopedData(const fs::path& folder) {
    if (const char* old = getenv("XDG_DATA_HOME")) mOld = old;
    setenv("XDG_DATA_HOME", folder.c_str(), 1);
  }
  ~ScopedData() {
    if (mOld.empty()) {
      unsetenv("XDG_DATA_HOME");
    } else {
      setenv("XDG_DATA_HOME", mOld.c_str(), 1);
    }
  }

 private:
  std::string mOld;
};

class InstallerTest : public ::testing::Test {
 public:
  InstallerTest()
      : mApps(mScratch / "Applications/Velmara"),
        mHandOff(mScratch / "handoff"),
        mData(mScratch / "data"),
        mPackage(mScratch / "Update.pkg") {
    support::AdoptOrphans();
  }

  fs::path Game() const { return mApps / "Velmara.app"; }
  fs::path WorkFolder() const { return mApps / ".Velmara.app.installing"; }
  // One receipt for each package and destination, named for both.
  fs::path Receipt(const std::string& identifier = "com.example.test.pkg",
                   const fs::path& destination = {}) const {
    std::string place = (destination.empty() ? Game() : destination).string();
    Sha256 digest;
    digest.Update(place.data(), place.size());
    return mData / "Installer/Receipts" /
           (identifier + "-" + digest.Finish().substr(0, 16) + ".plist");
  }

  fs::path MakeGame(const GamePlan& game = {}, const std::string& name = "Velmara.app") {
    fs::path path = mApps / name;
    WriteTree(path, game.files, GameInfoPlist(game.version, game.creator));
    return path;
  }

  // The package's Info.plist; `extra` goes into its dictionary as it is.
  std::string PackageInfo(const PackagePlan& plan, const std::string& extra = "") const {
    std::string resources, removed;
    for (const std::string& name : plan.resources) resources += "<string>" + name + "</string>";
    for (const std::string& path : plan.removed) removed += "<string>" + path + "</string>";
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>\n"
           "<key>CFBundleIdentifier</key><string>" +
           plan.identifier +
           "</string>\n"
           "<key>CFBundleShortVersionString</key><string>" +
           plan.version +
           "</string>\n"
           "<key>CFBundleVersion</key><string>" +
           plan.version +
           "</string>\n"
           "<key>InstallDestination</key><dict>"
           "<key>HandOffFolder</key><string>" +
           mHandOff.string() +
           "</string>"
           "<key>FolderFile</key><string>_AppPath.txt</string>"
           "<key>NameFile</key><string>_AppName.txt</string>"
           "<key>Expect</key><array>"
           "<dict><key>File</key><string>_AppInPackage.txt</string>"
           "<key>Line</key><string>Velmara.app</string></dict>"
           "<dict><key>File</key><string>_GameDataName.txt</string>"
           "<key>Line</key><string>GameData</string></dict>"
           "</array></dict>\n"
           "<key>InstallRequirements</key><dict>"
           "<key>CFBundlePackageType</key><string>" +
           plan.type +
           "</string>"
           "<key>CFBundleSignature</key><string>" +
           plan.creator +
           "</string>"
           "<key>Resources</key><array>" +
           resources +
           "</array></dict>\n"
           "<key>InstallRemovedPaths</key><array>" +
           removed + "</array>\n" + extra + "</dict></plist>\n";
  }

  // Makes the package: its Info.plist, then its payload from the plan's files.
  void MakePackage(const PackagePlan& plan = {}) {
    support::WriteFile(mPackage / "Contents/Info.plist", PackageInfo(plan));
    fs::path root = mScratch / "payload";
    fs::remove_all(root);
    WriteTree(root, plan.files, GameInfoPlist(plan.version, plan.creator));
    std::string why;
    ASSERT_TRUE(WritePayload(root.string(), mPackage.string(), &why)) << why;
    Sign();
  }

  // Writes the package's manifest and signs it with the demo publisher key.
  void Sign(const std::string& key = kPublisherKey) {
    std::string why;
    ASSERT_TRUE(SignPackage(mPackage.string(), key, &why)) << why;
  }

  // The place of `path` in the package's bill of materials, as a name.
  std::string BillIndex(const std::string& path) const {
    std::vector<std::string> lines =
        support::Lines(support::ReadFile(mPackage / "Contents/Archive.bom"));
    for (size_t line = 1; line < lines.size(); ++line) {
      size_t space = lines[line].rfind(' ');
      if (space != std::string::npos && lines[line].substr(space + 1) == path) {
        return std::to_string(line - 1);
      }
    }
    return "?";
  }

  // The five hand-off files, as the updater writes them for the game.
  void WriteHandOff(const fs::path& game) {
    fs::create_directories(mHandOff);
    std::string folder = game.parent_path().string() + "/";
    support::WriteFile(mHandOff / "_AppName.txt", game.filename().string() + "\n");
    support::WriteFile(mHandOff / "_AppPath.txt", folder + "\n");
    support::WriteFile(mHandOff / "_AppParent.txt",
                       game.parent_path().parent_path().string() + "/\n");
    support::WriteFile(mHandOff / "_AppInPackage.txt", "Velmara.app\n");
    support::WriteFile(mHandOff / "_GameDataName.txt", "GameData\n");
  }

  // The usual scene: the game at 1.0.5, its package, the hand-off naming it.
  void SetUpScene(const PackagePlan& plan = {}, const GamePlan& game = {}) {
    MakeGame(game);
    MakePackage(plan);
    WriteHandOff(Game());
  }

  // What the game must be after the usual package is installed.
  Tree Updated(const Tree& before, const PackagePlan& plan = {}) const {
    Tree tree = before;
    for (const std::string& path : plan.removed) tree.erase(path);
    fs::path root = mScratch / "payload";
    for (auto& [path, what] : Snapshot(root)) tree[path] = what;
    return tree;
  }

  std::map<std::string, std::string> Environment(
      const std::map<std::string, std::string>& settings = {}) const {
    std::map<std::string, std::string> environment = support::BaseEnvironment();
    environment["HOME"] = (mScratch / "home").string();
    environment["XDG_DATA_HOME"] = mData.string();
    for (const char* hook : {"INSTALLER_TEST_STOP_AT", "INSTALLER_TEST_PAUSE_AT",
                             "INSTALLER_TEST_PAUSE_FD", "INSTALLER_TEST_FREEZE_AT"}) {
      environment.erase(hook);
    }
    support::ApplySettings(environment, settings);
    return environment;
  }

  Result Install(const std::map<std::string, std::string>& settings = {}) {
    if (mSignBeforeRun) Sign();
    return RunProgram({kProgram, "-pkg", mPackage.string()}, Environment(settings),
                      mScratch.Path());
  }

  // The window's form, headless: the scripted user takes the steps; the
  // transcript's lines come back.
  support::Run InstallInWindow(const std::string& script,
                               const std::map<std::string, std::string>& settings = {}) {
    fs::path scriptPath = mScratch / "window.script", transcript = mScratch / "window.transcript";
    support::WriteFile(scriptPath, script);
    std::map<std::string, std::string> environment = Environment(settings);
    environment["TOOLBOX_BACKEND"] = "headless";
    environment["TOOLBOX_SCRIPT"] = scriptPath.string();
    environment["TOOLBOX_TRANSCRIPT"] = transcript.string();
    if (mSignBeforeRun) Sign();
    support::Run run;
    run.exitStatus =
        support::SpawnProgram({kProgram, mPackage.string()}, environment, mScratch / "window.err");
    WaitForRemovals();
    run.lines = support::Lines(support::ReadFile(transcript));
    run.stderrText = support::ReadFile(mScratch / "window.err");
    return run;
  }

  // A text of the package's resources, in English.
  void AddPackageText(const std::string& name, const std::string& text) {
    support::WriteFile(mPackage / "Contents/Resources/English.lproj" / name, text);
  }

  support::ScratchDir mScratch;
  bool mSignBeforeRun = true;
  fs::path mApps;
  fs::path mHandOff;
  fs::path mData;
  fs::path mPackage;
};

}  // namespace installer
