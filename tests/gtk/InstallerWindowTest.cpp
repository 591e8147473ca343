// The installer's window on the desktop: the built installer (its test copy
// with the hooks) on a virtual X server, through its panes to the summary,
// with what its widgets show read back.
#include <gtest/gtest.h>

#include <algorithm>

#include "gtk/DesktopRun.h"
#include "support/Launcher.h"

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
    fs::create_directories(mGame.parent_path());
    fs::copy(kDemo / "Velmara-1.0.5/Velmara.app", mGame, fs::copy_options::recursive);
    // The hand-off as the updater writes it for the game.
    std::error_code ignored;
    fs::remove_all(kHandOff, ignored);
    WriteFile(kHandOff / "_AppName.txt", "Velmara.app\n");
    WriteFile(kHandOff / "_AppPath.txt", mGame.parent_path().string() + "/\n");
    WriteFile(kHandOff / "_AppParent.txt", mGame.parent_path().parent_path().string() + "/\n");
    WriteFile(kHandOff / "_AppInPackage.txt", "Velmara.app\n");
    WriteFile(kHandOff / "_GameDataName.txt", "GameData\n");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(kHandOff, ignored);
  }

  DesktopResult Run(const std::string& steps) {
    return RunDesktop(mDisplay.Name(), mScratch, steps, {},
                      {INSTALLER_TEST_BUNDLE "/Contents/MacOS/Installer", kPackage});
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
      Run("dump\nkey Tab\ndump\nclick Continue\ndump\nclick Agree\ndump\nclick Install\n"
          "wait The update was installed.\ndump\nclick Close\n");
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));

  // The introduction: the steps, the welcome text in a text view, the
  // focus on Continue; Tab takes it to the text.
  std::vector<std::string> intro = run.Window(kWindow, 0);
  for (const char* line : {"  label \"Introduction\"", "  label \"Welcome\"",
                           "  button \"Go Back\" disabled", "  button \"Continue\" focus"})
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
  EXPECT_TRUE(Has(run.Window(kWindow, 2), "  button \"Agree\" focus"));
  std::vector<std::string> destination = run.Window(kWindow, 3);
  EXPECT_TRUE(
      Has(destination, "  label \"The update will be applied to:\\n" + mGame.string() + "\""))
      << run.Text();
  EXPECT_TRUE(Has(destination, "  button \"Install\" focus"));
  std::vector<std::string> summary = run.Window(kWindow, 4);
  EXPECT_TRUE(Has(summary, "  label \"" + mGame.string() + " is now at version 1.0.6.\""))
      << run.Text();
  EXPECT_TRUE(Has(summary, "  button \"Close\" default focus"));
  EXPECT_FALSE(Has(summary, "  button \"Cancel\""));
}

}  // namespace
}  // namespace gtk_test
