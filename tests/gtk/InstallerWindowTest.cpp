// The installer's window on the desktop: the built installer (its test copy
// with the hooks) on a virtual X server, through its panes to the summary,
// with what its widgets show read back.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "backends/headless/Script.h"
#include "gtk/DesktopRun.h"
#include "support/Launcher.h"
#include "support/NamedPackage.h"
#include "support/ReadOnlyFolder.h"

namespace gtk_test {
namespace {

const fs::path kDemo = UPDATE_BUILD_DIR "/demo";
const fs::path kHandOff = "/tmp/KestrelInstaller";
const std::string kPackage = std::string(UPDATE_BUNDLE) + "/Contents/Resources/Update (US).pkg";
const std::string kWindow = "window \"Install Update (US)\"";

class InstallerWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    support::RequirePrivateWorld();  // the hand-off directory is the test's own there
    if (!fs::exists(INSTALLER_TEST_BUNDLE "/Contents/PlugIns/libgtkbackend.so"))
      GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
    std::string why;
    if (!mDisplay.Start(&why)) GTEST_SKIP() << why;
    mGame = mScratch / "Applications/Velmara/Velmara.app";
    FreshGame();
  }
  // The game at 1.0.5, as the updater found it, and its hand-off.
  void FreshGame() { HandOffDemoGame(mGame); }

  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(kHandOff, ignored);
  }

  DesktopResult Run(const std::string& steps, const std::string& package = kPackage) {
    return RunDesktop(mDisplay.Name(), mScratch, steps, {},
                      {INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer", package});
  }

  // The same, with the script's `await` of `awaited`: once the window waits
  // there, the world is changed and the file awaited made.
  DesktopResult RunChanging(const std::string& steps, const fs::path& awaited,
                            const std::function<void()>& change) {
    WriteFile(mScratch / "steps", steps);
    std::map<std::string, std::string> environment = DesktopEnvironment(mDisplay.Name(), mScratch);
    support::Command command{INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer",
                             {kPackage},
                             environment,
                             "/dev/null",
                             "",
                             mScratch / "stderr"};
    support::Process installer;
    std::string why;
    DesktopResult result;
    if (!installer.Start(command, &why)) {
      result.stderrText = why;
      return result;
    }
    if (WaitForHooks(mScratch / "shown", "await " + Quoted(awaited.string()))) {
      change();
      WriteFile(awaited, "");
    }
    result.exitStatus = installer.Wait();
    result.lines = Lines(ReadFile(mScratch / "shown"));
    result.stderrText = ReadFile(mScratch / "stderr");
    return result;
  }

  // The same script on the headless front end: its transcript.
  support::Run RunHeadless(const std::string& script) {
    fs::path path = mScratch / "script", transcript = mScratch / "transcript";
    WriteFile(path, script);
    std::map<std::string, std::string> environment = BaseEnvironment();
    environment["TOOLBOX_BACKEND"] = "headless";
    environment["TOOLBOX_SCRIPT"] = path.string();
    environment["TOOLBOX_TRANSCRIPT"] = transcript.string();
    environment["XDG_DATA_HOME"] = (mScratch / "data").string();
    support::Run run;
    run.exitStatus = SpawnProgram({INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer", kPackage},
                                  environment, mScratch / "errors");
    run.lines = Lines(ReadFile(transcript));
    run.stderrText = ReadFile(mScratch / "errors");
    return run;
  }

  static std::vector<std::string> Looks(const std::vector<std::string>& lines) {
    std::vector<std::string> looks;
    for (const std::string& line : lines) {
      if (line.rfind("look ", 0) == 0) looks.push_back(line);
    }
    return looks;
  }

  static bool Has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
  }

  VirtualDisplay mDisplay;
  ScratchDir mScratch;
  fs::path mGame;
};

TEST_F(InstallerWindow, GoesThroughItsPanesToTheSummary) {
  DesktopResult run =
      Run("dump\nkey Tab\ndump\npress 'cont'\ndump\npress 'agre'\ndump\npress 'inst'\ndump\n"
          "press 'done'\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));

  // The introduction: the steps, the welcome text in a text view, the
  // focus on Continue; Tab takes it to the text.
  std::vector<std::string> intro = run.Window(kWindow, 0);
  for (const char* line : {"  label \"Welcome\"", "  button \"Go Back\" disabled",
                           "  button \"Continue\" default focus"})
    EXPECT_TRUE(Has(intro, line)) << line << "\n" << run.Text();
  bool welcome = false;
  for (const std::string& line : intro)
    welcome = welcome || line.rfind("  textview \"Welcome to the Velmara 1.0.6 update.", 0) == 0;
  EXPECT_TRUE(welcome) << run.Text();
  std::vector<std::string> tabbed = run.Window(kWindow, 1);
  bool focused = false;
  for (const std::string& line : tabbed)
    focused = focused || (line.rfind("  textview ", 0) == 0 && line.size() > 6 &&
                          line.compare(line.size() - 6, 6, " focus") == 0);
  EXPECT_TRUE(focused) << run.Text();
  // Only the current pane is shown.
  EXPECT_FALSE(Has(intro, "  button \"Agree\""));
  EXPECT_TRUE(Has(run.Window(kWindow, 2), "  button \"Agree\" default focus"));
  std::vector<std::string> destination = run.Window(kWindow, 3);
  EXPECT_TRUE(
      Has(destination, "  label \"The update will be applied to:\\n" + mGame.string() + "\""))
      << run.Text();
  EXPECT_TRUE(Has(destination, "  button \"Install\" default focus"));
  std::vector<std::string> summary = run.Window(kWindow, 4);
  // A success is not marked as an outcome to heed.
  EXPECT_TRUE(Has(summary, "  label \"The update was installed.\"")) << run.Text();
  EXPECT_TRUE(Has(summary, "  label \"" + mGame.string() + " is now at version 1.0.6.\""))
      << run.Text();
  EXPECT_TRUE(Has(summary, "  button \"Close\" default focus"));
  EXPECT_FALSE(Has(summary, "  button \"Cancel\""));

  // Each pane's step, and only it, is marked current: bold, after a "▸".
  for (auto [nth, step] : std::vector<std::pair<int, std::string>>{
           {0, "Introduction"}, {2, "Licence"}, {3, "Destination"}, {4, "Summary"}}) {
    std::vector<std::string> marked;
    for (const std::string& line : run.Window(kWindow, nth)) {
      if (line.find(" \u25b8") != std::string::npos || line.find("\" bold") != std::string::npos)
        marked.push_back(line);
    }
    EXPECT_EQ(marked, std::vector<std::string>{"  label \"" + step + "\" \u25b8 bold"})
        << run.Text();
  }
}

TEST_F(InstallerWindow, OneScriptTakesTheRoadOnEitherFrontEnd) {
  // The script a headless test would write, taken by the desktop's hooks
  // too: the same panes in front, the focus on the same buttons, the update
  // installed by both.
  const std::string road =
      "look\npress 'cont'\nlook\npress 'agre'\nlook\npress 'inst'\nlook\npress 'done'\n";
  support::Run headless = RunHeadless(road);
  ASSERT_EQ(headless.exitStatus, 0) << headless.Text() << headless.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));
  FreshGame();
  DesktopResult desktop = Run(road);
  ASSERT_EQ(desktop.exitStatus, 0) << desktop.Text() << desktop.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));
  std::vector<std::string> expected;
  for (const char* focus : {"Continue", "Agree", "Install", "Close"})
    expected.push_back("look " + kWindow + " focus \"" + focus + "\"");
  EXPECT_EQ(Looks(headless.lines), expected) << headless.Text();
  EXPECT_EQ(Looks(desktop.lines), expected) << desktop.Text();
}

// A payload name in any language is installed by the desktop's window too.
TEST_F(InstallerWindow, ANameInAnyLanguageIsInstalled) {
  fs::path package = mScratch / "Update.pkg";
  std::string why;
  ASSERT_TRUE(support::MakeNonAsciiPackage(mScratch.Path(), package, &why)) << why;
  DesktopResult run =
      Run("press 'cont'\npress 'agre'\npress 'inst'\npress 'done'\n", package.string());
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(ReadFile(mGame / support::kNonAsciiName), support::kNonAsciiText);
}

TEST_F(InstallerWindow, CancelWhileItWritesLeavesTheGame) {
  // A busy step is taken while the install works and lets the user act.
  DesktopResult run =
      Run("press 'cont'\npress 'agre'\npress 'inst'\nbusy dump\nbusy press 'cncl'\nlook\ndump\n"
          "press 'done'\n");
  EXPECT_EQ(run.exitStatus, 1) << run.Text() << run.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Velmara-1.0.5/Velmara.app/Contents/Info.plist"));
  EXPECT_TRUE(Has(run.Window(kWindow), "  button \"Cancel\" focus")) << run.Text();
  EXPECT_TRUE(Has(run.lines, "look " + kWindow + " focus \"Close\"")) << run.Text();
  // A cancel is marked as a caution.
  EXPECT_TRUE(
      Has(run.Window(kWindow, 1), "  label \"The update was not installed.\" icon dialog-warning"))
      << run.Text();
}

// The Destination pane refuses while the user can mend what is wrong; they
// mend it (quit the game, make its folder writable) and Check Again finds
// it so: Install is then enabled and the default, and installs.
enum class Mend { kQuitTheGame, kMakeTheFolderWritable };

struct MendCase {
  const char* name;
  Mend mend;
};

class CheckAgain : public InstallerWindow, public ::testing::WithParamInterface<MendCase> {};

TEST_P(CheckAgain, FindsTheProblemMendedAndInstalls) {
  fs::path folder = mGame.parent_path(), awaited = mScratch / "mended";
  std::unique_ptr<support::RunningGame> game;
  std::unique_ptr<support::ReadOnlyFolder> readOnly;
  std::string refusal;
  if (GetParam().mend == Mend::kQuitTheGame) {
    game = RunTheGame(mGame);
    refusal = "The game is running.\\nQuit the game, then press Check Again.";
  } else {
    readOnly = std::make_unique<support::ReadOnlyFolder>(folder);
    if (!readOnly->Made()) GTEST_SKIP() << "the game's folder cannot be made read-only here";
    refusal = folder.string();
  }
  DesktopResult run = RunChanging("press 'cont'\npress 'agre'\ndump\nawait " + awaited.string() +
                                      "\npress 'chck'\ndump\npress 'inst'\ndump\npress 'done'\n",
                                  awaited, [&] {
                                    if (game) game->Quit();
                                    if (readOnly) readOnly->Release();
                                  });
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));

  // Refused: what is wrong marked as a failure, Check Again the default
  // with the focus, Install disabled.
  std::vector<std::string> refused = run.Window(kWindow, 0);
  auto problem = std::find_if(refused.begin(), refused.end(), [&](const std::string& line) {
    return line.rfind("  label \"", 0) == 0 && line.find(refusal) != std::string::npos &&
           line.find("Check Again") != std::string::npos;
  });
  ASSERT_NE(problem, refused.end()) << run.Text();
  EXPECT_NE(problem->find("\" icon dialog-error error_color"), std::string::npos) << *problem;
  for (const char* line :
       {"  label \"Destination\" \u25b8 bold", "  button \"Check Again\" default focus",
        "  button \"Install\" disabled"})
    EXPECT_TRUE(Has(refused, line)) << line << "\n" << run.Text();

  // Checked again: nothing in the way, Install the default with the focus,
  // Check Again gone.
  std::vector<std::string> checked = run.Window(kWindow, 1);
  EXPECT_TRUE(Has(checked, "  label \"\"")) << run.Text();
  EXPECT_TRUE(Has(checked, "  button \"Install\" default focus")) << run.Text();
  EXPECT_TRUE(std::none_of(checked.begin(), checked.end(), [](const std::string& line) {
    return line.rfind("  button \"Check Again\"", 0) == 0;
  })) << run.Text();
  EXPECT_TRUE(Has(run.Window(kWindow, 2), "  label \"The update was installed.\"")) << run.Text();
}

INSTANTIATE_TEST_SUITE_P(Mends, CheckAgain,
                         ::testing::Values(MendCase{"TheGameQuits", Mend::kQuitTheGame},
                                           MendCase{"TheFolderIsMadeWritable",
                                                    Mend::kMakeTheFolderWritable}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gtk_test
