// What the installer refuses: hand-off files it cannot trust, anything but
// the right game at an older version, the game running, a folder the user
// may not write. Each refusal says why and changes nothing.
#include <pwd.h>
#include <sys/prctl.h>

#include <functional>
#include <memory>

#include "Groups.h"
#include "InstallerFixture.h"

namespace installer {
namespace {

// Runs one parameterised test over a table of spoiled scenes. For each row the fixture builds its
// usual scene, the row's arrange step alters it, and only then are the folder with the game and
// the hand-off folder recorded, so the row's own damage does not count as the installer's. After
// the run the test compares the exit status, the start of standard error and both trees. Rows
// write their messages with $GAME, $HANDOFF and $APPS, which the test fills in with the paths of
// its own scene.
struct Refusal {
  // Becomes the last part of the test's name, so it has to be unique in the table and made of
  // letters and digits.
  const char* name;
  // Changes the usual scene; what it answers lives until the run is over.
  std::function<std::shared_ptr<void>(InstallerTest&, const fs::path& game,
                                      const fs::path& handOff)>
      arrange;
  std::string message;  // the start of what standard error says
  // Set by a row that must give the game to a second group; such a row is skipped for a user who
  // has none.
  bool needsAnotherGroup = false;
};

void PrintTo(const Refusal& refusal, std::ostream* out) {
  *out << refusal.name;
}

class InstallRefusalTest : public InstallerTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(InstallRefusalTest, ChangesNothingAndSaysWhy) {
  // AnotherGroup answers -1 when there is no such group. To lchown that value means "leave the
  // group alone", so the row would run without its arrangement if it were not skipped here.
  if (GetParam().needsAnotherGroup && AnotherGroup() == static_cast<gid_t>(-1)) {
    GTEST_SKIP() << "no group but the user's own to give the game to";
  }
  SetUpScene();
  // Needs a name although nothing reads it: a discarded result would be destroyed at once, and a
  // game started by the row would be gone before Install runs.
  std::shared_ptr<void> keep = GetParam().arrange(*this, Game(), mHandOff);
  // Taken of the whole folder, not just the bundle, so that anything left beside the game shows up
  // as a change too.
  Tree folder = Snapshot(mApps);
  Tree handOff = Snapshot(mHandOff);

  Result run = Install();
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  std::string message = GetParam().message;
  // The pair type is spelled out once, and the two braced entries convert to it. "$GAME has no
  // GameData." turns into the game's path followed by " has no GameData.". Each search starts
  // again from the front, so it ends only because no path holds its own mark.
  for (auto [mark, value] : {std::pair<std::string, std::string>{"$GAME", Game().string()},
                             {"$HANDOFF", mHandOff.string()},
                             {"$APPS", mApps.string()}}) {
    for (size_t at; (at = message.find(mark)) != std::string::npos;)
      message.replace(at, mark.size(), value);
  }
  // Only as much of the output as the row gives is compared, so a row may stop where the rest
  // depends on the machine, such as an owner's name.
  EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
  // Two line ends exactly: the reason and one line of advice. A row that gives just the first line
  // still requires the second, whatever its words.
  EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 2) << run.err;
  EXPECT_EQ(Snapshot(mApps), folder) << "the game's folder changed";
  EXPECT_EQ(Snapshot(mHandOff), handOff);
  EXPECT_FALSE(fs::exists(mData / "Installer/Receipts"));
}

std::shared_ptr<void> Nothing() {
  return nullptr;
}

// The old file goes first, so the text lands in a new file instead of passing through a link or
// into a file that has another name.
void Replace(const fs::path& path, const std::string& text) {
  fs::remove(path);
  support::WriteFile(path, text);
}

const char* const kRunning =
    "The game is running.\nNothing was changed. Quit the game, then run the update again.\n";

// The game running, started the way given.
auto Running(RunningGame::Way way) {
  // The way is captured by value because the table keeps this function long after Running has
  // returned.
  return [way](InstallerTest& test, const fs::path& game, const fs::path&) {
    // A creator of this case's own: the other tests' installs must not
    // take this game's process for theirs.
    PackagePlan plan;
    // The creator goes into both the package and the game. With only one of them changed, the
    // installer would refuse the game as another maker's, and the running check would not be what
    // the row tests.
    plan.creator = "Runs";
    support::WriteFile(test.mPackage / "Contents/Info.plist", test.PackageInfo(plan));
    // 1.0.5 is older than the update's 1.0.6, so the version gives no reason to refuse.
    Replace(game / "Contents/Info.plist", GameInfoPlist("1.0.5", "Runs"));
    return std::static_pointer_cast<void>(std::make_shared<RunningGame>(game, way));
  };
}

// Each row spoils one thing and leaves the rest of the scene in order, so the message expected can
// have only that cause. A new row should do the same.
const Refusal kRefusals[] = {
    {"HandOffFileMissing",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       fs::remove(handOff / "_AppName.txt");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppName.txt is missing.\n"
     "Start the updater and locate the game again.\n"},
    {"HandOffFileIsALink",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       // The link leads to the genuine note with its text unchanged, so being a link is the only
       // thing wrong with it.
       fs::rename(handOff / "_AppPath.txt", handOff / "elsewhere");
       fs::create_symlink("elsewhere", handOff / "_AppPath.txt");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppPath.txt cannot be trusted: it is a link or no plain "
     "file.\n"},
    {"HandOffFileHasASecondName",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       // A hard link leaves the note a plain file with the right text and only raises its link
       // count.
       fs::create_hard_link(handOff / "_AppName.txt", handOff / "planted");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppName.txt cannot be trusted: it has more than one name"},
    {"HandOffFileIsAPipe",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       fs::remove(handOff / "_AppPath.txt");
       // Opening a pipe for reading waits until somebody writes. An installer that simply opened
       // the note would hang here instead of refusing.
       mkfifo((handOff / "_AppPath.txt").c_str(), 0666);
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppPath.txt cannot be trusted: it is a link or no plain "
     "file.\n"},
    {"HandOffFolderIsALink",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       fs::rename(handOff, handOff.string() + "-real");
       fs::create_directory_symlink(handOff.filename().string() + "-real", handOff);
       return Nothing();
     },
     "The updater's note $HANDOFF cannot be trusted: it is a link or no folder.\n"},
    {"HandOffHoldsTwoLines",
     [](InstallerTest&, const fs::path& game, const fs::path& handOff) {
       Replace(handOff / "_AppPath.txt", game.parent_path().string() + "/\n/etc/\n");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppPath.txt cannot be trusted: it holds more than one line"},
    {"HandOffLineWithoutItsEnd",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       // The name is right; only the newline after it is missing, so a note cut short is not taken
       // for a whole one.
       Replace(handOff / "_AppName.txt", "Velmara.app");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppName.txt cannot be trusted: it holds no line.\n"},
    {"HandOffNamesAnotherBundleOfThePackage",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       Replace(handOff / "_AppInPackage.txt", "Other.app\n");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppInPackage.txt cannot be trusted: it says \"Other.app\" "
     "where \"Velmara.app\" belongs.\n"},
    {"FolderNotAbsolute",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       Replace(handOff / "_AppPath.txt", "Applications/Velmara/\n");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppPath.txt cannot be trusted: it names no plain absolute "
     "folder.\n"},
    {"FolderClimbsOut",
     [](InstallerTest&, const fs::path& game, const fs::path& handOff) {
       // The path is absolute, so the leading slash alone is not enough: the ".." in the middle
       // must be noticed.
       Replace(handOff / "_AppPath.txt", game.parent_path().string() + "/../Velmara/\n");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppPath.txt cannot be trusted: it names no plain absolute "
     "folder.\n"},
    {"NameIsNoBundle",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       // Ends in ".app" as a bundle should, but the slash makes it a path and not a name.
       Replace(handOff / "_AppName.txt", "../Velmara.app\n");
       return Nothing();
     },
     "The updater's note $HANDOFF/_AppName.txt cannot be trusted: it names no application "
     "bundle.\n"},
    {"GameMissing",
     [](InstallerTest&, const fs::path&, const fs::path& handOff) {
       Replace(handOff / "_AppName.txt", "Gone.app\n");
       return Nothing();
     },
     "There is no game at $APPS/Gone.app.\n"},
    {"GameIsALink",
     [](InstallerTest&, const fs::path& game, const fs::path& handOff) {
       // The link leads to the real game beside it, so following it would find nothing to object
       // to.
       fs::create_directory_symlink("Velmara.app", game.parent_path() / "Shortcut.app");
       Replace(handOff / "_AppName.txt", "Shortcut.app\n");
       return Nothing();
     },
     "$APPS/Shortcut.app is a symbolic link, not the game itself.\n"},
    {"AnotherMakersBundle",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       Replace(game / "Contents/Info.plist", GameInfoPlist("1.0.5", "Othr"));
       return Nothing();
     },
     "$GAME is not the game this update is for: its type and creator are 'APPL' 'Othr', not "
     "'APPL' 'Tsti'.\n"},
    {"PlainFolderInsteadOfABundle",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // Without the file the type and creator read as question marks. The backslashes in the
       // message keep two question marks and a quote from being read as a trigraph.
       fs::remove(game / "Contents/Info.plist");
       return Nothing();
     },
     "$GAME is not the game this update is for: its type and creator are '?\?\?\?' '?\?\?\?'"},
    {"UpToDateCopy",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       Replace(game / "Contents/Info.plist", GameInfoPlist("1.0.6", kCreator));
       return Nothing();
     },
     "$GAME is already at version 1.0.6.\nNothing needs to be done.\n"},
    {"NewerCopy",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       Replace(game / "Contents/Info.plist", GameInfoPlist("2.0", kCreator));
       return Nothing();
     },
     "$GAME is already at version 2.0.\n"},
    {"NewerCopyByATwoDigitField",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // Fields compare as numbers: 16 is more than 6, though as text "1.0.16" sorts before
       // "1.0.6".
       Replace(game / "Contents/Info.plist", GameInfoPlist("1.0.16", kCreator));
       return Nothing();
     },
     "$GAME is already at version 1.0.16.\nNothing needs to be done.\n"},
    {"NewerCopyByAFourthField",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // The first three fields are equal, so the extra fourth one decides.
       Replace(game / "Contents/Info.plist", GameInfoPlist("1.0.6.1", kCreator));
       return Nothing();
     },
     "$GAME is already at version 1.0.6.1.\n"},
    {"NewerCopyWithALeadingBlankAndZeros",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // Reads as 1, 0, 7, which is newer than 1.0.6. The message repeats the version as written,
       // hence its two blanks.
       Replace(game / "Contents/Info.plist", GameInfoPlist(" 1.00.07", kCreator));
       return Nothing();
     },
     "$GAME is already at version  1.00.07.\n"},
    {"VersionThatCannotBeRead",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       Replace(game / "Contents/Info.plist", GameInfoPlist("one.zero", kCreator));
       return Nothing();
     },
     "The version of $GAME cannot be read: its CFBundleVersion is \"one.zero\".\n"
     "Nothing was changed. Reinstall the game, then run the update.\n"},
    {"FolderOthersMayWriteIn",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       chmod(game.parent_path().c_str(), 0777);
       return Nothing();
     },
     "Another user could change $APPS while it is updated: others may write to it (it belongs "
     "to "},
    {"GameItsGroupMayWriteIn",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // An owner of -1 keeps the owner and changes the group alone; an owner may do this without
       // privileges for a group they belong to.
       EXPECT_EQ(lchown(game.c_str(), static_cast<uid_t>(-1), AnotherGroup()), 0);
       chmod(game.c_str(), 0775);
       return Nothing();
     },
     "Another user could change $GAME while it is updated: others may write to it", true},
    {"LinkOnTheWayToTheGame",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       fs::path folder = game.parent_path();
       fs::rename(folder, folder.string() + "-real");
       fs::create_directory_symlink(folder.filename().string() + "-real", folder);
       return Nothing();
     },
     "The way to the game passes through a symbolic link, $APPS.\n"
     "Nothing was changed. Locate the game with the updater through its real folders, not "
     "through the link.\n"},
    {"NoGameData",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       fs::remove_all(game / "Contents/Resources/GameData");
       return Nothing();
     },
     "$GAME has no GameData.\n"},
    {"GameDataLinkLeadsNowhere",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       // A link to nothing gets the same answer as no GameData at all.
       fs::remove_all(game / "Contents/Resources/GameData");
       fs::create_directory_symlink("Missing", game / "Contents/Resources/GameData");
       return Nothing();
     },
     "$GAME has no GameData.\n"},
    {"GameDataIsALinkWhereTheUpdateHasAFolder",
     [](InstallerTest&, const fs::path& game, const fs::path&) {
       fs::path resources = game / "Contents/Resources";
       // Here the data can be reached through the link, unlike in the row before; what is wrong is
       // a link at a path where the payload has a folder.
       fs::rename(resources / "GameData", resources / "RealData");
       fs::create_directory_symlink("RealData", resources / "GameData");
       return Nothing();
     },
     "$GAME is not the game this update is for: its Contents/Resources/GameData is no folder "
     "where the update has one.\n"},
    {"GameRunning", Running(RunningGame::Way::kScript), kRunning},
    {"GameRunningFromItsFolder", Running(RunningGame::Way::kScriptFromItsFolder), kRunning},
    {"GameRunningThroughALink", Running(RunningGame::Way::kScriptThroughALink), kRunning},
    {"GameProgramRunning", Running(RunningGame::Way::kProgram), kRunning},
};

INSTANTIATE_TEST_SUITE_P(Installer, InstallRefusalTest, ::testing::ValuesIn(kRefusals),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace installer
