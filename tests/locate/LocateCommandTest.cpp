// The Locate button end to end: the running-game check, the locate result
// and the alert that reports it.
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <regex>
#include <thread>

#include "LocateFixture.h"
#include "support/Waiting.h"

namespace locate {
namespace {

// A game process: the demo game's executable run from a copy's Contents/MacOS/.
class RunningGame {
 public:
  // The program started lies inside the given copy, so its command line carries that copy's path.
  // The constructor holds the test back until the path can be read or the wait runs out, so that a
  // Locate on the next line does not race the start.
  explicit RunningGame(const fs::path& game) {
    fs::path executable = game / "Contents/MacOS/Velmara";
    // Two objects may be made for one game, and then both copy to the same place: without
    // overwrite_existing the second copy would throw because the file is there.
    fs::copy_file(fs::path(UPDATE_SOURCE_DIR) / "demo/Velmara.app/Contents/MacOS/Velmara",
                  executable, fs::copy_options::overwrite_existing);
    std::string program = executable.string();
    // posix_spawn takes an argument list of writable strings ended by a null pointer, hence
    // program.data() and not c_str().
    char* argv[] = {program.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // What the game prints goes to /dev/null and not into the test's own output.
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    // In a process group of its own, so that Stop takes the script's children too.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    // Group 0 asks for a new group whose number is the child's own process id. Stop relies on this
    // when it passes -mPid to kill.
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawn(&mPid, program.c_str(), &actions, &attributes, argv, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    // Wait until the process shows its script, as the process list reads it.
    support::WaitUntil(
        [&] {
          // The arguments in cmdline are separated by null bytes. The search runs over the whole
          // text, so the path is also found when the script's interpreter stands before it.
          return support::ReadFile("/proc/" + std::to_string(mPid) + "/cmdline")
                     .find("Contents/MacOS") != std::string::npos;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
  }
  ~RunningGame() { Stop(); }
  // The script forks for each of its commands, and a child that has not yet
  // run its command is a copy of the game process: the whole group ends, and
  // the game is gone when the last of them is (the world's first process
  // reaps the orphans).
  void Stop() {
    // A second Stop, such as the destructor's after an explicit one, ends here. The check matters:
    // minus zero is still zero, and kill with 0 signals the caller's own group, which would end
    // the test program.
    if (mPid <= 0) return;
    kill(-mPid, SIGKILL);
    // The killed child stays in its group as a zombie until it is reaped, so without this call the
    // wait below would keep finding the group.
    waitpid(mPid, nullptr, 0);
    // Signal 0 delivers nothing and just asks whether the group still has a member; kill fails
    // once the last one is gone.
    support::WaitUntil([&] { return kill(-mPid, 0) != 0; }, std::chrono::seconds(10),
                       std::chrono::milliseconds(2));
    mPid = 0;
  }

 private:
  // Both the process id and the group id of the game; 0 when there is nothing to stop.
  pid_t mPid = 0;
};

const std::string kRunningAlert =
    "alert note \"Velmara is running. Please quit the game, then press Locate again.\" buttons "
    "\"OK\"=1 default 1 cancel 0";

TEST_F(LocateTest, SuccessQuitsAtOnceAndOpensTheInstaller) {
  fs::path game = Game();
  // The script holds no quit command, so the "quit" expected below has to come from the Locate
  // command itself.
  auto run = Locate("press 'ok  '\nchoose " + game.string() + "\n");
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_TRUE(run.Starting("alert").empty());
  EXPECT_TRUE(run.Has("open \"" UPDATE_BUNDLE "/Contents/Resources/Update (US).pkg\""))
      << run.Text();
  EXPECT_TRUE(run.Has("quit"));
  const std::string folder = game.parent_path().string();
  // The paths end in a slash and every file in a newline. For a game at
  // Applications/Velmara/Velmara.app, the path file ends in "/Applications/Velmara/" and the
  // parent file in "/Applications/".
  const std::pair<const char*, std::string> files[] = {
      {"_AppName.txt", "Velmara.app\n"},
      {"_AppPath.txt", folder + "/\n"},
      {"_AppParent.txt", game.parent_path().parent_path().string() + "/\n"},
      {"_AppInPackage.txt", "Velmara.app\n"},
      {"_GameDataName.txt", "GameData\n"},
  };
  for (auto& [name, bytes] : files) EXPECT_EQ(support::ReadFile(kHandOff / name), bytes) << name;
}

TEST_F(LocateTest, CancelLeavesTheWindowForAnotherPress) {
  Game();
  // The second press shows that a cancelled dialog leaves the command usable; the run then ends by
  // the script's own quit.
  auto run = Locate("press 'ok  '\ncancel\npress 'ok  '\ncancel\ncommand 'quit'\n");
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(run.Starting("choose folder").size(), 2u);
  EXPECT_TRUE(run.Starting("alert").empty());
  // SetUp removed the directory, so its absence here means that neither cancelled press wrote a
  // hand-off.
  EXPECT_FALSE(fs::exists(kHandOff));
}

TEST_F(LocateTest, OtherCommandsAreLeftToTheNextHandler) {
  Game();
  // The script never presses 'ok  ', so a folder dialog or an alert in this run would mean that
  // the Locate code had answered a command that is not its own.
  auto run = Locate("command 'new '\nclose\ncommand 'quit'\n");
  EXPECT_EQ(run.Starting("window \"Velmara Update\" shown").size(), 2u) << run.Text();
  EXPECT_TRUE(run.Starting("choose").empty());
  EXPECT_TRUE(run.Starting("alert").empty());
}

TEST_F(LocateTest, RunningGameIsReportedAndNothingElseHappens) {
  fs::path game = Game();
  {
    // Both processes run from the same copy and live until the end of this block, through all
    // three runs in it.
    RunningGame first(game), second(game);
    auto run = Locate("press 'ok  '\nalert 1\ncommand 'quit'\n");
    EXPECT_EQ(run.Starting("alert note").size(), 1u) << "two game processes give one alert\n"
                                                     << run.Text();
    EXPECT_TRUE(run.Has(kRunningAlert));
    EXPECT_TRUE(run.Starting("choose").empty());
    EXPECT_EQ(run.Starting("quit").size(), 1u) << "only the quit command ends the run";

    // The process list cannot be walked: the game counts as not running.
    auto unwalked = Locate("fail GetNextProcess -600\npress 'ok  '\ncancel\ncommand 'quit'\n");
    // The game is in fact still running here. The failed walk takes the same road as an empty
    // process list: no alert, and the folder dialog opens, which the script cancels.
    EXPECT_TRUE(unwalked.Starting("alert").empty()) << unwalked.Text();
    EXPECT_EQ(unwalked.Starting("choose folder").size(), 1u);

    // Processes whose information cannot be read are skipped; the game,
    // started last, is still found.
    auto skipped =
        Locate("fail GetProcessInformation -600 3\npress 'ok  '\nalert 1\ncommand 'quit'\n");
    EXPECT_TRUE(skipped.Has(kRunningAlert)) << skipped.Text();
  }
  // Both games were stopped by their destructors at the end of the block, so the same press now
  // gets as far as the folder dialog.
  auto after = Locate("press 'ok  '\ncancel\ncommand 'quit'\n");
  EXPECT_TRUE(after.Starting("alert").empty()) << after.Text();
  EXPECT_EQ(after.Starting("choose folder").size(), 1u);
}

TEST_F(LocateTest, FailedResultsShowTheirAlertThenQuit) {
  struct Case {
    const char* what;
    std::string version;
    // Fault lines put before the press. When empty, the run reaches the dialog and needs a choose
    // line to answer it.
    std::string faults;
    // Puts a plain file where the hand-off directory belongs, so that the directory cannot be
    // made.
    bool handOffIsAFile;
    std::string alert;
  };
  // The update brings version 1.0.6: a copy at 1.0.6 has nothing to gain, while one at 1.0.5
  // passes the version check and goes on to the step that fails.
  const Case cases[] = {
      {"up to date", "1.0.6", "", false,
       "alert note \"This copy of the game is already up to date.\" buttons \"OK\"=1 default 1 "
       "cancel 0"},
      {"hand-off not written", "1.0.5", "", true, ProblemAlert(4)},
      {"platform status", "1.0.5", "fail NavDialogRun -50\n", false, ProblemAlert(-50)},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    // SetUp runs once for the whole test, not for each case, so what one case leaves at the
    // hand-off path has to be cleared before the next.
    RemoveHandOff();
    if (test.handOffIsAFile) support::WriteFile(kHandOff, "in the way\n");
    support::GameSpec copy;
    copy.version = test.version;
    fs::path game = support::MakeGame(mScratch / test.what / "Velmara", "Velmara.app", copy);
    // With NavDialogRun made to fail there is no dialog to answer, so the script goes straight
    // from the press to the alert.
    std::string choose = test.faults.empty() ? "choose " + game.string() + "\n" : "";
    auto run = Locate(test.faults + "press 'ok  '\n" + choose + "alert 1\n");
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    EXPECT_TRUE(run.Has(test.alert)) << run.Text();
    EXPECT_TRUE(run.Has("quit"));
    EXPECT_TRUE(run.Starting("open ").empty());
  }
}

// A copy of the updater whose English strings are changed.
fs::path BundleWithStrings(const support::ScratchDir& scratch,
                           const std::map<std::string, std::string>& lines) {
  fs::path bundle = support::CopyBundle(scratch);
  fs::path table = bundle / "Contents/Resources/English.lproj/Localizable.strings";
  std::string text = support::ReadFile(table);
  for (auto& [key, line] : lines) {
    // The match starts at the newline before the key and stops short of the one after the entry,
    // so just that line is replaced. The closing quote keeps "Problem" from matching a longer key.
    // Keys go into the pattern as they are and must hold no regex characters.
    const std::regex entry("\\n\"" + key + "\" = [^\\n]*");
    // An empty line leaves a blank line in place of the entry, which is how a test takes a key out
    // of the table.
    const std::string replacement = "\n" + line;
    text = std::regex_replace(text, entry, replacement);
  }
  support::WriteFile(table, text);
  return bundle;
}

TEST_F(LocateTest, PerCentSignsAndMissingKeysInTheAlerts) {
  support::ScratchDir scratch;
  // The first string is a format: with the name put in and %% reduced, it reads "Velmara: 100%
  // busy". The second has a lone per cent sign at its end, which must come out unchanged. The
  // third entry is removed, and the alert then shows the key "Problem" itself.
  fs::path bundle = BundleWithStrings(
      scratch, {{"AppIsRunningUpdate", "\"AppIsRunningUpdate\" = \"%s: 100%% busy\";"},
                {"VersMismatch", "\"VersMismatch\" = \"Up to date 100%\";"},
                {"Problem", ""}});
  fs::path game = Game();
  {
    RunningGame running(game);
    auto run = Locate("press 'ok  '\nalert 1\ncommand 'quit'\n", {}, bundle);
    EXPECT_FALSE(run.Starting("alert note \"Velmara: 100% busy\"").empty()) << run.Text();
  }
  fs::path newer = mScratch / "newer/Velmara.app";
  support::GameSpec copy;
  // A version above the update's 1.0.6 gets the same up-to-date alert as an equal one.
  copy.version = "2.0";
  support::MakeGame(newer.parent_path(), "Velmara.app", copy);
  auto upToDate = Locate("press 'ok  '\nchoose " + newer.string() + "\nalert 1\n", {}, bundle);
  EXPECT_FALSE(upToDate.Starting("alert note \"Up to date 100%\"").empty()) << upToDate.Text();
  auto problem = Locate("fail NavDialogRun -50\npress 'ok  '\nalert 1\n", {}, bundle);
  EXPECT_FALSE(problem.Starting("alert stop \"Problem\" explanation \"Error = -50\"").empty())
      << problem.Text();
}

TEST_F(LocateTest, EveryWayOutDisposesWhatItMade) {
  // Each failing step's status becomes the result; the fixture checks that
  // no string, URL, dialog or descriptor is left behind.
  fs::path game = Game();
  struct Case {
    const char* faults;
    // True for the steps that come after the user's choice: their scripts must answer the dialog
    // before the fault is met.
    bool chooses;
    // The status expected in the alert, the same number that the fault line gives: -1701 there
    // becomes "Error = -1701".
    int code;
  };
  const Case cases[] = {
      {"fail NavGetDefaultDialogCreationOptions -1\n", false, -1},
      {"fail NavCreateChooseFileDialog -2\n", false, -2},
      {"fail NavCustomControl -5\n", false, -5},
      {"fail NavDialogRun -3\n", false, -3},
      {"fail AEGetNthPtr -1701\n", true, -1701},
      {"fail CFURLCreateFromFSRef 1\n", true, 1},
      {"fail LSOpenCFURLRef -10814\n", true, -10814},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.faults);
    RemoveHandOff();
    std::string choose = test.chooses ? "choose " + game.string() + "\n" : "";
    auto run = Locate(std::string(test.faults) + "press 'ok  '\n" + choose + "alert 1\n");
    EXPECT_TRUE(run.Has(ProblemAlert(test.code))) << run.Text();
    EXPECT_EQ(run.exitStatus, 0);
  }
}

TEST_F(LocateTest, AlertThatCannotBeMadeShowsNothingAndDoesNotQuit) {
  Game();
  // Two faults together: the first makes the locate operation fail, the second keeps its alert
  // from being made.
  auto run = Locate(
      "fail NavDialogRun -50\nfail CreateStandardAlert -108\npress 'ok  '\n"
      "command 'quit'\n");
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_TRUE(run.Starting("alert").empty());
  // The single quit is the script's own command. After an alert that was shown the program would
  // have quit by itself, before reaching that line.
  EXPECT_EQ(run.Starting("quit").size(), 1u);
}

}  // namespace
}  // namespace locate
