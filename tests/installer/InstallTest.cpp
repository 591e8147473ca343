// Installer -pkg end to end: the update applied, what it costs, what it
// leaves behind, and what it tells the user.
#include <plist/plist.h>

#include "Install.h"
#include "InstallerFixture.h"
#include "support/SkippedCases.h"

namespace installer {
namespace {

// Runs the installer program from start to end and checks what it changed, printed and returned. A
// test first builds its scene, a package and an installed game, then starts the program through
// Install or RunProgram. The game's tree is compared with Updated(before), the old tree as the
// update should leave it. Other tests read the receipt as a property list, repeat the run, vary
// folder modes and try wrong command lines.
TEST_F(InstallerTest, AppliesTheUpdateInPlace) {
  SetUpScene();
  Tree before = Snapshot(Game());
  fs::path game = Game() / "Contents/Resources/GameData";
  // Inode numbers tell whether a file is still the same one: an untouched file must keep its
  // number, a changed one must get a new one.
  ino_t unchanged = InodeOf(game / "textures.pak");
  ino_t changed = InodeOf(game / "world.dat");
  // A second name for a file the update changes, outside the game: the new
  // file must be written anew, never through the old one.
  fs::create_hard_link(game / "world.dat", mScratch / "old-world");

  Result run = Install();
  ASSERT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(Snapshot(Game()), Updated(before)) << Describe(Snapshot(Game()));
  EXPECT_EQ(InodeOf(game / "textures.pak"), unchanged) << "an unchanged file was copied";
  EXPECT_NE(InodeOf(game / "world.dat"), changed);
  // Writing through the old file would have changed this second name as well.
  EXPECT_EQ(support::ReadFile(mScratch / "old-world"), "the old world\n");
  EXPECT_FALSE(fs::exists(WorkFolder()));
  // The one entry more is the game's folder itself, so a work folder left beside it would break
  // the sum.
  EXPECT_EQ(Snapshot(mApps).size(), Snapshot(Game()).size() + 1) << "something beside the game";

  EXPECT_NE(run.out.find("Writing the update's files…\n"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("% Contents/Resources/GameData/world.dat\n"), std::string::npos);
  EXPECT_NE(
      run.out.find("The update was installed: " + Game().string() + " is now at version 1.0.6.\n"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(run.err, "");
}

TEST_F(InstallerTest, LeavesAReceiptOfWhatItInstalled) {
  SetUpScene();
  ASSERT_EQ(Install().exitStatus, 0);
  std::string text = support::ReadFile(Receipt());
  plist_t receipt = nullptr;
  plist_from_xml(text.data(), static_cast<uint32_t>(text.size()), &receipt);
  ASSERT_NE(receipt, nullptr) << text;
  // A missing key or a node that is no string gives an empty string, so the comparison fails
  // instead of the test crashing on a null pointer.
  auto string = [&](plist_t node) {
    const char* value = node != nullptr ? plist_get_string_ptr(node, nullptr) : nullptr;
    return std::string(value != nullptr ? value : "");
  };
  EXPECT_EQ(string(plist_dict_get_item(receipt, "PackageIdentifier")), "com.example.test.pkg");
  EXPECT_EQ(string(plist_dict_get_item(receipt, "PackageVersion")), "1.0.6");
  EXPECT_EQ(string(plist_dict_get_item(receipt, "InstallDestination")), Game().string());
  // The date differs from run to run, so its presence is enough.
  EXPECT_NE(plist_dict_get_item(receipt, "InstallDate"), nullptr);
  std::map<std::string, std::string> digests;
  plist_t files = plist_dict_get_item(receipt, "InstalledFiles");
  // If the list is missing the loop does not run, and the checks on digests below fail.
  for (uint32_t i = 0; files != nullptr && i < plist_array_get_size(files); ++i) {
    plist_t file = plist_array_get_item(files, i);
    digests[string(plist_dict_get_item(file, "Path"))] =
        string(plist_dict_get_item(file, "SHA256"));
  }
  // Frees the whole tree; digests holds copies of the strings and can still be used.
  plist_free(receipt);
  Sha256 digest;
  // "the new world\n" is 14 bytes with its line feed.
  digest.Update("the new world\n", 14);
  EXPECT_EQ(digests["Contents/Resources/GameData/world.dat"], digest.Finish());
  EXPECT_EQ(digests.count("Contents/Resources/Current"), 1u);
  // The update leaves this file alone, so the receipt must not claim it.
  EXPECT_EQ(digests.count("Contents/Resources/GameData/textures.pak"), 0u);
  EXPECT_NE(text.find("<string>Contents/Resources/GameData/intro.mov</string>"), std::string::npos);
}

TEST_F(InstallerTest, ACopyUnderAnotherNameIsUpdatedUnderItsName) {
  // The scene is made by hand, without SetUpScene, so that no game exists under the usual name.
  // The last check makes sure that none was created there.
  MakePackage();
  fs::path copy = MakeGame({}, "Velmara Copy.app");
  WriteHandOff(copy);
  Tree before = Snapshot(copy);
  Result run = Install();
  ASSERT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(Snapshot(copy), Updated(before));
  EXPECT_FALSE(fs::exists(Game()));
}

TEST_F(InstallerTest, SecondRunFindsTheGameUpToDate) {
  SetUpScene();
  ASSERT_EQ(Install().exitStatus, 0);
  Tree updated = Snapshot(Game());
  Result again = Install();
  // Finding nothing to do counts as not installed, so the status is 1 although the game is in
  // order.
  EXPECT_EQ(again.exitStatus, 1);
  EXPECT_EQ(again.err,
            Game().string() + " is already at version 1.0.6.\nNothing needs to be done.\n");
  EXPECT_EQ(Snapshot(Game()), updated);

  // A third run with the same outcome; LANG changes the language of both the error and the
  // progress lines.
  Result french = Install({{"LANG", "fr_FR.UTF-8"}});
  EXPECT_EQ(french.err, Game().string() + " est déjà en version 1.0.6.\nIl n'y a rien à faire.\n");
  EXPECT_NE(french.out.find("Lecture du paquet…\n"), std::string::npos) << french.out;
}

TEST_F(InstallerTest, FoldersTakeTheUpdatesModeElseKeepTheirOwn) {
  SetUpScene();
  fs::path levels = mScratch / "payload/Contents/Resources/GameData/levels";
  // Set before WritePayload so that the mode goes into the package, and put back afterwards to
  // keep the payload folder writable.
  chmod(levels.c_str(), 0555);
  std::string why;
  ASSERT_TRUE(WritePayload((mScratch / "payload").string(), mPackage.string(), &why)) << why;
  chmod(levels.c_str(), 0755);
  fs::path saves = Game() / "Contents/Resources/Saves";
  fs::create_directories(saves);
  support::WriteFile(saves / "slot1", "saved\n");
  // The update has no Saves folder, so 0500 must survive. GameData, in the next line, is in the
  // update and must go from 0500 to the update's 0755.
  chmod(saves.c_str(), 0500);
  chmod((Game() / "Contents/Resources/GameData").c_str(), 0500);

  Result run = Install();
  ASSERT_EQ(run.exitStatus, 0) << run.Text();
  Tree after = Snapshot(Game());
  EXPECT_EQ(after["Contents/Resources/GameData/levels"], "folder 0555");
  EXPECT_EQ(after["Contents/Resources/GameData"], "folder 0755");
  EXPECT_EQ(after["Contents/Resources/Saves"], "folder 0500");
  EXPECT_EQ(after["Contents/Resources/Saves/slot1"], "file 0644 saved\n");
  // Write permission comes back so that the files inside can be removed again.
  chmod((Game() / "Contents/Resources/GameData/levels").c_str(), 0755);
  chmod(saves.c_str(), 0755);
}

// A publisher's loose modes are not installed: nothing of the update may be
// changed by other users.
TEST_F(InstallerTest, NothingOthersMayWriteIsInstalled) {
  SetUpScene();
  fs::path payload = mScratch / "payload/Contents/Resources/GameData";
  chmod((payload / "levels").c_str(), 0777);
  chmod((payload / "world.dat").c_str(), 0666);
  std::string why;
  ASSERT_TRUE(WritePayload((mScratch / "payload").string(), mPackage.string(), &why)) << why;
  Result run = Install();
  ASSERT_EQ(run.exitStatus, 0) << run.Text();
  Tree after = Snapshot(Game());
  EXPECT_EQ(after["Contents/Resources/GameData/levels"], "folder 0755");
  EXPECT_EQ(after["Contents/Resources/GameData/world.dat"], "file 0644 the new world\n");
}

// Each copy of the game keeps its own receipt.
TEST_F(InstallerTest, TwoCopiesUpdatedOneAfterTheOtherKeepBothReceipts) {
  MakePackage();
  for (const char* name : {"Velmara.app", "Velmara Copy.app"}) {
    fs::path copy = MakeGame({}, name);
    WriteHandOff(copy);
    Result run = Install();
    ASSERT_EQ(run.exitStatus, 0) << run.Text();
  }
  for (const char* name : {"Velmara.app", "Velmara Copy.app"}) {
    fs::path copy = mApps / name;
    EXPECT_NE(support::ReadFile(Receipt("com.example.test.pkg", copy))
                  .find("<string>" + copy.string() + "</string>"),
              std::string::npos)
        << name;
  }
}

// A game of up to kExchangeLimit entries is exchanged whole with a new copy
// (its folders are new ones); a larger one is changed in place, file by file
// (its folders stay, and only what the update brings is new). Either way the
// game is the same afterwards, and its unchanged files are the same files.
TEST_F(InstallerTest, ASmallGameIsExchangedWholeAndALargeOneChangedInPlace) {
  if (PerFileCommit()) GTEST_SKIP() << "every update is applied in place in this run";
  for (bool large : {false, true}) {
    SCOPED_TRACE(large ? "large" : "small");
    fs::remove_all(mScratch / "Applications");
    GamePlan game;
    for (size_t i = 0; large && i < kExchangeLimit; ++i) {
      game.files["Contents/Resources/GameData/many/" + std::to_string(i)] = "";
    }
    SetUpScene({}, game);
    Tree after = Updated(Snapshot(Game()));
    ino_t folder = InodeOf(Game() / "Contents/Resources");
    ino_t unchanged = InodeOf(Game() / "Contents/Resources/GameData/textures.pak");
    Result run = Install();
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    EXPECT_EQ(Snapshot(Game()), after);
    EXPECT_EQ(InodeOf(Game() / "Contents/Resources") == folder, large);
    EXPECT_EQ(InodeOf(Game() / "Contents/Resources/GameData/textures.pak"), unchanged);
    EXPECT_FALSE(fs::exists(WorkFolder()));
  }
}

// The sanitizers' own checks take descriptors (UndefinedBehaviorSanitizer
// reads a class's table through a pipe to see that it is there): in a
// process that has none left they report faults that are not there.
#ifdef __SANITIZE_ADDRESS__
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// A file-size limit, a disk that fails, too few descriptors: each stops the
// install before the exchange, is told as what it is, and leaves the game
// and its folder as they were.
TEST_F(InstallerTest, LimitsAndFailingDisksAreToldAsWhatTheyAre) {
  PackagePlan plan;
  plan.files["Contents/Resources/GameData/levels/big.dat"] = std::string(64 << 10, 'x');
  GamePlan game;
  // Deep enough that the staging copy needs more descriptors than the limit.
  std::string deep = "Contents/Resources/Deep";
  for (int i = 0; i < 30; ++i) deep += "/d";
  game.files[deep + "/end"] = "deep down\n";
  SetUpScene(plan, game);
  Tree before = Snapshot(mApps);
  std::string sanitizer = getenv("ASAN_OPTIONS") != nullptr ? getenv("ASAN_OPTIONS") : "";
  struct Case {
    const char* what;
    std::string shell;  // run before the installer, in the same shell
    std::map<std::string, std::string> settings;
    std::string message;
  } cases[] = {
      {"ulimit -f",
       "ulimit -f 8",
       {},
       "$GAME/Contents/Resources/GameData/levels/big.dat could not be written: it is larger than "
       "the file-size limit of this session (File too large).\nThe game was not changed. Lift the "
       "limit (ulimit -f unlimited), then run the update again.\n"},
      {"an I/O error",
       "",
       {{"LD_PRELOAD", WRITE_FAULTS_LIBRARY},
        // Applied file by file, the update's files are written as their
        // places in the bill of materials.
        {"WRITE_FAULTS_NAME",
         PerFileCommit() ? BillIndex("Contents/Resources/GameData/world.dat") : "world.dat"},
        // The preloaded library comes before the sanitizers' runtime.
        {"ASAN_OPTIONS", sanitizer + (sanitizer.empty() ? "" : ":") + "verify_asan_link_order=0"}},
       "$GAME/Contents/Resources/GameData/world.dat could not be read or written: the disk "
       "reported an error (Input/output error).\nThe game was not changed. Check the disk (the "
       "system log says more), then run the update again.\n"},
      {"ulimit -n", "ulimit -n 40", {}, "could not be opened: too many files are open"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    if (kSanitized && each.shell.rfind("ulimit -n", 0) == 0) {
      support::SkipCase(each.what, "the sanitizers' checks need descriptors of their own");
      continue;
    }
    Result run =
        RunProgram({"/bin/sh", "-c", each.shell + (each.shell.empty() ? "" : "; ") + "exec \"$@\"",
                    "sh", kProgram, "-pkg", mPackage.string()},
                   Environment(each.settings), mScratch.Path());
    EXPECT_EQ(run.exitStatus, 1) << run.Text();
    std::string message = each.message;
    size_t mark = message.find("$GAME");
    if (mark != std::string::npos) message.replace(mark, 5, Game().string());
    EXPECT_NE(run.err.find(message), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("permissions"), std::string::npos) << run.err;
    EXPECT_EQ(Snapshot(mApps), before) << Describe(Snapshot(mApps));
  }
}

TEST_F(InstallerTest, CommandLine) {
  const std::string kUsage =
      "Usage: Installer PACKAGE                           the installer's window\n"
      "       Installer -pkg PACKAGE [-allowUntrusted]  installs without a window; with "
      "-allowUntrusted\n"
      "                                                 even a package that is not signed by a\n"
      "                                                 publisher this installer trusts\n"
      "       Installer --help | --version\n";
  struct Case {
    std::vector<std::string> arguments;
    int status;
    std::string out;
    std::string err;
  } cases[] = {
      {{kProgram, "--help"}, 0, kUsage, ""},
      {{kProgram, "-h"}, 0, kUsage, ""},
      {{kProgram, "--version"}, 0, "Installer 1.0\n", ""},
      {{kProgram}, 2, "", kUsage},
      {{kProgram, "-pkg"}, 2, "", kUsage},
      {{kProgram, "-target", "/"}, 2, "", kUsage},
      {{kProgram, "--help", "-pkg", "Update.pkg"}, 2, "", kUsage},
      {{kProgram, "-pkg", "A.pkg", "-pkg", "B.pkg"}, 2, "", kUsage},
      {{kProgram, "-allowUntrusted", "-allowUntrusted", "-pkg", "A.pkg"}, 2, "", kUsage},
      {{kProgram, "-pkg", "/nonexistent/Update.pkg"},
       1,
       "Reading the package\u2026\n",
       "There is no package at /nonexistent/Update.pkg (no such file).\n"
       "Check the package's path, or start the updater again.\n"},
      {{kProgram, "-allowUntrusted", "-pkg", "/nonexistent/Update.pkg"},
       1,
       "Reading the package\u2026\n",
       "There is no package at /nonexistent/Update.pkg (no such file).\n"
       "Check the package's path, or start the updater again.\n"},
  };
  for (const Case& each : cases) {
    Result run = RunProgram(each.arguments, Environment(), mScratch.Path());
    EXPECT_EQ(run.exitStatus, each.status) << each.arguments.size() << "\n" << run.Text();
    EXPECT_EQ(run.out, each.out) << each.arguments.back();
    EXPECT_EQ(run.err, each.err) << each.arguments.back();
  }
  // Without -pkg it is the window's form, which needs a front end; the
  // command line's needs none.
  SetUpScene();
  Result run = RunProgram({kProgram, mPackage.string()}, Environment(), mScratch.Path());
  EXPECT_EQ(run.exitStatus, 2) << run.Text();
  EXPECT_EQ(run.err,
            "Installer: no display and no terminal to show Installer on; set TOOLBOX_BACKEND to "
            "gtk, terminal or headless\n");
  EXPECT_FALSE(fs::exists(Receipt()));
}

}  // namespace
}  // namespace installer
