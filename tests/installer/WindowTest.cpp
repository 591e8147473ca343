// Installer PACKAGE end to end, headless: the window's panes as the scripted
// user goes through them, the install with its progress, a cancel while it
// writes, a licence refused and the summary of a failure. What is on disk
// afterwards is checked as for the command line.
#include <algorithm>
#include <functional>

#include "InstallerFixture.h"

namespace installer {
namespace {

// The lines of `run` from the first that equals `from`, up to the next
// "window … changed" or other block: what one pane shows.
std::vector<std::string> Block(const support::Run& run, const std::string& from) {
  std::vector<std::string> block;
  bool in = false;
  for (const std::string& line : run.lines) {
    if (in && line.rfind("  ", 0) != 0) break;
    if (line == from) in = true;
    if (in) block.push_back(line);
  }
  return block;
}

bool Contains(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

const char* kTitle = "window \"Install Update\"";

class WindowTest : public InstallerTest {
 protected:
  void SetUpWithLicence(const PackagePlan& plan = {}) {
    SetUpScene(plan);
    AddPackageText("Welcome.txt", "Welcome to the test update.\nIt has two lines.\n");
    AddPackageText("License.txt", "You may use it.\n");
  }
};

TEST_F(WindowTest, GoesThroughItsPanesAndInstalls) {
  SetUpWithLicence();
  Tree before = Snapshot(Game());
  support::Run run = InstallInWindow(
      "look\npress 'cont'\npress 'back'\npress 'cont'\npress 'agre'\nlook\npress 'inst'\n"
      "look\npress 'done'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(Snapshot(Game()), Updated(before)) << Describe(Snapshot(Game()));
  EXPECT_TRUE(fs::exists(Receipt()));

  // The introduction: who signed the package, the welcome text flowed, the
  // steps with the current one alone enabled, the focus on Continue.
  EXPECT_EQ(Block(run, std::string(kTitle) + " shown"),
            (std::vector<std::string>{
                std::string(kTitle) + " shown",
                "  text 'stp1' \"Introduction\"",
                "  text 'stp2' \"Licence\" disabled",
                "  text 'stp3' \"Destination\" disabled",
                "  text 'stp4' \"Installation\" disabled",
                "  text 'stp5' \"Summary\" disabled",
                "  pane 'intr'",
                "  text 'head' \"Welcome\"",
                "  scrolltext 'welc' \"Welcome to the test update. It has two lines.\" top 0 of 0",
                "  text 'sign' \"Signed by Velmara demo publisher (key " +
                    KeyIdOf(kPublisherPublicKey) + ").\"",
                "  button 'quit' \"Quit\" cancel",
                "  button 'back' \"Go Back\" disabled",
                "  button 'cont' \"Continue\" default",
            }))
      << run.Text();
  EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Continue\""));
  EXPECT_TRUE(Contains(run.lines, "  scrolltext 'lict' \"You may use it.\" top 0 of 0"));
  // The destination: the game the hand-off names and its version.
  EXPECT_TRUE(Contains(
      run.lines, "  text 'dtxt' \"The update will be applied to:\\n" + Game().string() + "\""));
  EXPECT_TRUE(
      Contains(run.lines,
               "  text 'dver' \"The game is at version 1.0.5; the update brings version 1.0.6.\""));
  EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Install\""));
  // The installation: the bar counts the payload's bytes, the file written
  // is named, Cancel is disabled once the game is being replaced.
  EXPECT_TRUE(Contains(run.lines, "  text 'istp' \"Writing the update's files…\""));
  EXPECT_TRUE(Contains(run.lines, "  text 'file' \"Contents/Resources/GameData/world.dat\""));
  std::string total = std::to_string(fs::file_size(mScratch / "payload/Contents/Info.plist") +
                                     fs::file_size(mScratch / "payload/Contents/MacOS/Velmara") +
                                     fs::file_size(mScratch / "payload/Contents/Resources/"
                                                              "GameData/world.dat") +
                                     fs::file_size(mScratch / "payload/Contents/Resources/"
                                                              "GameData/levels/level2.dat"));
  EXPECT_TRUE(Contains(run.lines, "  progress 'pbar' " + total + " of " + total)) << run.Text();
  EXPECT_TRUE(Contains(run.lines, "  button 'cncl' \"Cancel\" cancel disabled"));
  // The summary.
  EXPECT_EQ(Block(run, "  pane 'summ'"),
            (std::vector<std::string>{
                "  pane 'summ'",
                "  text 'head' \"The update was installed.\"",
                "  text 'swht' \"" + Game().string() + " is now at version 1.0.6.\"",
                "  text 'sadv' \"\"",
                "  button 'done' \"Close\" default cancel",
            }))
      << run.Text();
  EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Close\""));
  EXPECT_EQ(run.lines.back(), "exit 0");
}

TEST_F(WindowTest, PackageWithoutLicenceHasNoLicenceStep) {
  SetUpScene();
  support::Run run = InstallInWindow("press 'cont'\nlook\npress 'quit'\n");
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  std::vector<std::string> shown = Block(run, std::string(kTitle) + " shown");
  EXPECT_TRUE(Contains(shown, "  text 'stp2' \"Destination\" disabled")) << run.Text();
  EXPECT_TRUE(Contains(shown, "  text 'stp4' \"Summary\" disabled"));
  for (const std::string& line : shown) EXPECT_EQ(line.find("'stp5'"), std::string::npos) << line;
  // Without a welcome text the package says what it installs.
  EXPECT_TRUE(
      Contains(shown, "  scrolltext 'welc' \"This package installs Update 1.0.6.\" top 0 of 0"))
      << run.Text();
  EXPECT_TRUE(Contains(run.lines, "  pane 'dest'"));
  EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Install\""));
  EXPECT_FALSE(fs::exists(Receipt()));
}

TEST_F(WindowTest, CancelWhileWritingLeavesTheGameAsItWas) {
  // Enough data that the bar moves many times while it is written.
  PackagePlan plan;
  plan.files["Contents/Resources/GameData/world.dat"] = std::string(4 << 20, 'w');
  SetUpWithLicence(plan);
  Tree before = Snapshot(Game());
  std::string script = "press 'cont'\npress 'agre'\npress 'inst'\n";
  // The user watches the bar move for a while, then presses Cancel.
  for (int i = 0; i < 40; ++i) script += "busy look\n";
  script += "busy press 'cncl'\nlook\npress 'done'\n";
  support::Run run = InstallInWindow(script);
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_EQ(Snapshot(Game()), before) << Describe(Snapshot(Game()));
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_FALSE(fs::exists(Receipt()));
  // The cancel came while world.dat was being written, partly.
  std::vector<std::string> bars = run.Starting("  progress 'pbar' ");
  ASSERT_FALSE(bars.empty()) << run.Text();
  EXPECT_NE(bars.back(), bars.front());
  long shown = std::stol(bars.back().substr(std::string("  progress 'pbar' ").size()));
  EXPECT_GT(shown, 1 << 20);
  EXPECT_LT(shown, 4 << 20);
  EXPECT_TRUE(Contains(run.lines, "  text 'file' \"Contents/Resources/GameData/world.dat\""));
  EXPECT_TRUE(Contains(run.lines, "  text 'head' \"The update was not installed.\""));
  EXPECT_TRUE(Contains(run.lines, "  text 'swht' \"The install was cancelled.\""));
  EXPECT_TRUE(Contains(run.lines, "  text 'sadv' \"The game was not changed.\""));
}

TEST_F(WindowTest, LicenceRefusedInstallsNothing) {
  SetUpWithLicence();
  Tree before = Snapshot(Game());
  Tree handOff = Snapshot(mHandOff);
  // A pane's commands sent from elsewhere do not skip the licence. Return
  // presses the licence pane's default button, Agree; the user walks to
  // Disagree instead.
  support::Run run = InstallInWindow(
      "command 'agre'\ncommand 'inst'\npress 'cont'\nkey BackTab\nlook\nkey Return\nlook\n"
      "key Return\n");
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Disagree\""))
      << run.Text();
  EXPECT_TRUE(Contains(run.lines, "  text 'swht' \"You did not agree to the licence.\""));
  EXPECT_TRUE(Contains(run.lines,
                       "  text 'sadv' \"Nothing was changed. To install the update, open its "
                       "package again and agree to the licence.\""));
  EXPECT_FALSE(Contains(run.lines, "  pane 'dest'"));
  EXPECT_EQ(Snapshot(Game()), before);
  EXPECT_EQ(Snapshot(mHandOff), handOff);
  EXPECT_FALSE(fs::exists(WorkFolder()));
  EXPECT_FALSE(fs::exists(Receipt()));
}

TEST_F(WindowTest, SummaryOfAFailureSaysWhatFailedAndWhatToDo) {
  struct Case {
    const char* name;
    std::function<void(WindowTest&)> scene;
    const char* script;
    std::vector<std::string> expected;
  } cases[] = {
      // Found, but already up to date: the destination pane says so before
      // the install does.
      {"up to date",
       [](WindowTest& test) {
         GamePlan game;
         game.version = "1.0.6";
         test.SetUpScene({}, game);
       },
       "press 'cont'\nlook\npress 'inst'\nlook\npress 'done'\n",
       {"  text 'dnot' \"GAME is already at version 1.0.6.\\nNothing needs to be done.\"",
        "  text 'swht' \"GAME is already at version 1.0.6.\"",
        "  text 'sadv' \"Nothing needs to be done.\""}},
      // No game to be found: straight from the introduction to the summary.
      {"hand-off missing",
       [](WindowTest& test) {
         test.SetUpScene();
         fs::remove(test.mHandOff / "_AppName.txt");
       },
       "press 'cont'\nlook\npress 'done'\n",
       {"  text 'swht' \"The updater's note HANDOFF/_AppName.txt is missing.\"",
        "  text 'sadv' \"Start the updater and locate the game again.\""}},
      // A package that cannot be read opens on the summary.
      {"package unreadable",
       [](WindowTest& test) {
         test.SetUpScene();
         fs::remove(test.mPackage / "Contents/Archive.bom");
       },
       "look\npress 'done'\n",
       {"  text 'head' \"The update was not installed.\"",
        "  text 'swht' \"The package PACKAGE cannot be read: Archive.bom: No such file or "
        "directory.\"",
        "  text 'sadv' \"Download the update again.\""}},
      // The window installs only what a trusted publisher signed.
      {"package not signed",
       [](WindowTest& test) {
         test.SetUpScene();
         test.mSignBeforeRun = false;
         fs::remove(test.mPackage / "Contents/Manifest.minisig");
       },
       "look\npress 'done'\n",
       {"  text 'swht' \"The package PACKAGE is not signed by a publisher this installer trusts: "
        "it is not signed.\""}},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    fs::remove_all(mScratch / "Applications");
    fs::remove_all(mHandOff);
    fs::remove_all(mPackage);
    mSignBeforeRun = true;
    each.scene(*this);
    Tree before = Snapshot(mApps);
    support::Run run = InstallInWindow(each.script);
    EXPECT_EQ(run.exitStatus, 1) << run.Text();
    for (std::string line : each.expected) {
      for (auto [mark, value] : {std::pair<std::string, std::string>{"GAME", Game().string()},
                                 {"HANDOFF", mHandOff.string()},
                                 {"PACKAGE", mPackage.string()}}) {
        size_t at = line.find(mark);
        if (at != std::string::npos) line.replace(at, mark.size(), value);
      }
      EXPECT_TRUE(Contains(run.lines, line)) << line << "\n" << run.Text();
    }
    EXPECT_TRUE(Contains(run.lines, "look window \"Install Update\" focus \"Close\""))
        << run.Text();
    EXPECT_EQ(Snapshot(mApps), before);
  }
}

TEST_F(WindowTest, SpeaksTheUsersLanguage) {
  SetUpScene();
  support::Run run =
      InstallInWindow("look\npress 'cont'\npress 'quit'\n", {{"LANG", "fr_FR.UTF-8"}});
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  for (const char* line :
       {"window \"Installer Update\" shown", "  text 'stp3' \"Installation\" disabled",
        "  text 'stp4' \"Résumé\" disabled", "  button 'cont' \"Continuer\" default",
        "  text 'dver' \"Le jeu est en version 1.0.5 ; la mise à jour apporte la version 1.0.6.\"",
        "  button 'inst' \"Installer\" default"}) {
    EXPECT_TRUE(Contains(run.lines, line)) << line << "\n" << run.Text();
  }
}

}  // namespace
}  // namespace installer
