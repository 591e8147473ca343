// The whole road in one real terminal (tmux): the updater hands off the demo
// game and quits, the installer that Launch Services starts takes the same
// terminal over, and the shell's prompt comes back only once the installer
// is done.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <sstream>

#include "terminal/TmuxSession.h"

namespace terminal_test {
namespace {

const fs::path kDemo = UPDATE_BUILD_DIR "/demo";

// The process whose parent is `parent`, or 0.
pid_t ChildOf(pid_t parent) {
  for (const auto& entry : fs::directory_iterator("/proc")) {
    std::string name = entry.path().filename();
    if (name.find_first_not_of("0123456789") != std::string::npos) continue;
    std::string stat = ReadFile(entry.path() / "stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    std::istringstream fields(stat.substr(close + 2));
    char state;
    long ppid = 0;
    fields >> state >> ppid;
    if (ppid == parent) return static_cast<pid_t>(std::stol(name));
  }
  return 0;
}

class TakeoverTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!TmuxInstalled()) GTEST_SKIP() << "tmux is not installed";
    ASSERT_TRUE(mSession.Start(80, 24));
    mGame = Scratch() / "Applications/Velmara/Velmara.app";
    fs::create_directories(mGame.parent_path());
    fs::copy(kDemo / "Velmara-1.0.5/Velmara.app", mGame, fs::copy_options::recursive);
  }

  fs::path Scratch() const { return mSession.Scratch(); }
  bool Finished() const { return fs::exists(Scratch() / "finished"); }

  // The updater, with no opener set: Launch Services finds the installer.
  void Launch() {
    std::string command =
        "(env -u DISPLAY -u WAYLAND_DISPLAY -u TOOLBOX_BACKEND LANG=C.UTF-8 "
        "TOOLBOX_APPLICATIONS=" +
        Quote((Scratch() / "Applications").string()) +
        " XDG_DATA_HOME=" + Quote((Scratch() / "data").string()) + " " + kReadySetting +
        " sh -c 'echo $$ > pid; exec \"$0\"' " + Quote(UPDATE_BUNDLE "/Contents/MacOS/Update") +
        ReadyRedirect(Scratch() / "ready") +
        "; echo $? > status; stty -a > modes; echo > finished)";
    mSession.SendText(command);
    mSession.SendKeys("Enter");
    ASSERT_TRUE(mSession.WaitForFile(Scratch() / "pid"));
    mUpdater = static_cast<pid_t>(std::stol(ReadFile(Scratch() / "pid")));
  }

  // Waits for the updater's text, then until it waits for its next key.
  void WaitForUpdater(const std::string& text) {
    ASSERT_TRUE(mSession.WaitForText(text)) << text << "\n" << mSession.Screen();
    size_t count = 0;
    ASSERT_TRUE(WaitUntil([&] { return (count = ReadyCount(Scratch() / "ready")) > mReadySeen; }))
        << text;
    mReadySeen = count;
  }
  // The installer does not get the updater's ready descriptor. Its screens
  // are drawn after it has put the terminal in its own modes, so a key sent
  // once a pane's text shows waits in the terminal for it, and each key here
  // is for the pane whose text was waited for.
  void WaitForInstaller(const std::string& text) {
    ASSERT_TRUE(mSession.WaitForText(text)) << text << "\n" << mSession.Screen();
  }

  TmuxSession mSession;
  size_t mReadySeen = 0;
  fs::path mGame;
  pid_t mUpdater = 0;
};

TEST_F(TakeoverTest, InstallerTakesTheTerminalOverAfterTheUpdater) {
  Launch();
  WaitForUpdater("[[ Locate Velmara ]]");
  mSession.SendKeys("Enter");
  WaitForUpdater("Choose your copy of Velmara.");
  mSession.SendText(mGame.string());
  mSession.SendKeys("Enter");

  // The updater has quit; the installer, its child, has the terminal.
  ASSERT_TRUE(mSession.WaitForText("Install Update (US)")) << mSession.Screen();
  pid_t installer = 0;
  ASSERT_TRUE(WaitUntil([&] { return (installer = ChildOf(mUpdater)) != 0; }));
  WaitForInstaller("[[ Continue ]]");
  std::string screen = mSession.Screen();
  EXPECT_EQ(screen.find("Velmara Update"), std::string::npos) << screen;
  EXPECT_NE(screen.find("Welcome to the Velmara 1.0.6 update."), std::string::npos) << screen;
  EXPECT_FALSE(Finished()) << "the prompt came back while the installer runs";

  mSession.SendKeys("Enter");
  WaitForInstaller("[[ Agree ]]");
  mSession.SendKeys("Enter");
  WaitForInstaller("[[ Install ]]");
  EXPECT_NE(mSession.Screen().find("The game is at version 1.0.5;"), std::string::npos)
      << mSession.Screen();
  mSession.SendKeys("Enter");
  WaitForInstaller("[[ Close ]]");
  EXPECT_NE(mSession.Screen().find("is now at version 1.0.6."), std::string::npos)
      << mSession.Screen();
  EXPECT_FALSE(Finished());
  EXPECT_EQ(ReadFile(mGame / "Contents/Info.plist"),
            ReadFile(kDemo / "Update-1.0.6/Contents/Info.plist"));

  mSession.SendKeys("Enter");
  ASSERT_TRUE(mSession.WaitForFile(Scratch() / "finished")) << mSession.Screen();
  EXPECT_EQ(std::stoi(ReadFile(Scratch() / "status")), 0);
  // The terminal is the shell's again, its modes as they were.
  std::string modes = " " + ReadFile(Scratch() / "modes") + " ";
  std::replace(modes.begin(), modes.end(), '\n', ' ');
  for (const char* mode : {" echo ", " icanon ", " isig ", " icrnl "})
    EXPECT_NE(modes.find(mode), std::string::npos) << mode << "\n" << modes;
  EXPECT_TRUE(mSession.WaitForScreen([](const std::string& text) {
    return text.find("Install Update (US)") == std::string::npos &&
           text.find(kPrompt) != std::string::npos;
  })) << mSession.Screen();
}

}  // namespace
}  // namespace terminal_test
