// The installer's window when the world changes while it waits: the user
// quits the game, or makes the game's folder writable, with the destination
// pane up, and Check Again finds it so; the update then installs. The window
// runs in this process, on the scripted user and its transcript; the script
// names the moment of the change with a command of the test's own, which
// the application object below takes.
#include <pwd.h>

#include <functional>
#include <memory>

#include "CFBundleInternal.h"
#include "InstallerFixture.h"
#include "InstallerWindow.h"
#include "TApplication.h"
#include "support/ReadOnlyFolder.h"
#include "support/Released.h"
#include "testing/TestPlane.h"

namespace installer {
namespace {

// The script's `command 'Tchg'`: the world changes here.
constexpr UInt32 kCommandChange = 'Tchg';

class ChangingApp : public TApplication {
 public:
  explicit ChangingApp(std::function<void()> change)
      : TApplication(CFSTR("MenuBar"), CFSTR("Installer")), mChange(std::move(change)) {}
  bool HandleCommand(const HICommandExtended& command) override {
    if (command.commandID != kCommandChange) return false;
    mChange();
    return true;
  }

 private:
  std::function<void()> mChange;
};

using support::ReadOnlyFolder;

class CheckAgainTest : public InstallerTest {
 protected:
  void SetUp() override {
    if (!support::WhyNoPrivateWorld().empty()) GTEST_SKIP() << support::WhyNoPrivateWorld();
    host::BundleSetMainBundleForTesting(INSTALLER_BUNDLE);
  }
  void TearDown() override {
    testplane::Reset();
    support::ExpectToolboxReleased();
    host::BundleSetMainBundleForTesting(nullptr);
  }

  // The window on the package, as the installer opens it, until the script
  // closes it; true when the update was applied.
  bool RunWindow(const std::string& script, std::function<void()> change) {
    testplane::StartHeadless(script);
    ScopedData data(mData);
    bool installed = false;
    {
      ChangingApp app(std::move(change));
      InstallerWindow::Create(mPackage.c_str(), &installed);
      app.Run();
    }
    EXPECT_EQ(testplane::ScriptError(), "") << testplane::TranscriptText();
    return installed;
  }
};

// The lines of the first block that holds `line`: from the window line
// before it up to the next window line.
std::vector<std::string> BlockWith(const std::string& line) {
  const std::vector<std::string>& lines = testplane::TranscriptLines();
  auto at = std::find(lines.begin(), lines.end(), line);
  if (at == lines.end()) return {};
  auto begin = at, end = at;
  while (begin != lines.begin() && begin->rfind("  ", 0) == 0) --begin;
  while (end != lines.end() && (end == at || end->rfind("  ", 0) == 0)) ++end;
  return {begin, end};
}

// Press Continue, see the refusal, mend it, Check Again, then install.
const char* kRoad =
    "press 'cont'\n"
    "look\n"
    "command 'Tchg'\n"
    "press 'chck'\n"
    "look\n"
    "press 'inst'\n"
    "close\n";

// What the transcript shows of the road: the destination pane as it first
// shows the game and what refuses it, with Check Again the default; then,
// checked again, nothing in the way and Install the default; then the
// update installed.
void ExpectTheRoad(const fs::path& game, const std::string& refusal) {
  std::vector<std::string> refused = {
      "window \"Install Update\" changed",
      "  text 'stp1' \"Introduction\" disabled",
      "  text 'stp2' \"Destination\" current",
      "  pane 'dest'",
      "  text 'head' \"Destination\"",
      "  text 'dtxt' \"The update will be applied to:\\n" + game.string() + "\"",
      "  text 'dver' \"The game is at version 1.0.5; the update brings version 1.0.6.\"",
      "  text 'dnot' \"" + refusal + "\" stop",
      "  button 'quit' \"Quit\" cancel",
      "  button 'back' \"Go Back\"",
      "  button 'chck' \"Check Again\" default",
      "  button 'inst' \"Install\" disabled",
  };
  EXPECT_EQ(BlockWith("  pane 'dest'"), refused) << testplane::TranscriptText();
  EXPECT_TRUE(testplane::HasLine("look window \"Install Update\" focus \"Check Again\""));
  EXPECT_EQ(BlockWith("  text 'dnot' \"\""),
            (std::vector<std::string>{"window \"Install Update\" changed", "  text 'dnot' \"\"",
                                      "  button 'inst' \"Install\" default"}))
      << testplane::TranscriptText();
  EXPECT_TRUE(testplane::HasLine("look window \"Install Update\" focus \"Install\""));
  EXPECT_TRUE(testplane::HasLine("  text 'head' \"The update was installed.\""));
}

TEST_F(CheckAgainTest, TheGameQuitThenCheckAgainEnablesInstall) {
  SetUpScene();
  Tree before = Snapshot(Game());
  RunningGame game(Game());
  ASSERT_TRUE(RunWindow(kRoad, [&] { game.Quit(); }));
  EXPECT_EQ(Snapshot(Game()), Updated(before));
  ExpectTheRoad(Game(), "The game is running.\\nQuit the game, then press Check Again.");
}

TEST_F(CheckAgainTest, TheFolderMadeWritableThenCheckAgainEnablesInstall) {
  SetUpScene();
  Tree before = Snapshot(Game());
  ReadOnlyFolder folder(mApps);
  if (!folder.Made()) GTEST_SKIP() << "the game's folder cannot be made read-only here";
  ASSERT_TRUE(RunWindow(kRoad, [&] { folder.Release(); }));
  EXPECT_EQ(Snapshot(Game()), Updated(before));
  std::string user = getpwuid(geteuid())->pw_name;
  ExpectTheRoad(Game(), folder.ByMount()
                            ? mApps.string() +
                                  " is on a read-only volume.\\nMake the volume writable, then "
                                  "press Check Again."
                            : "You may not change " + mApps.string() + ", which belongs to " +
                                  user + ".\\nAsk " + user +
                                  " to let you change it, then press Check Again; or update a "
                                  "copy of the game that you own.");
}

}  // namespace
}  // namespace installer
