// TOOLBOX_READY_FD end to end: the built updater, headless, writes a line
// each time it starts to wait for input, and keeps the descriptor and the
// setting from the installer's opener.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "support/GameBundle.h"
#include "support/Updater.h"
#include "support/Waiting.h"

namespace {

// A file the updater gets as an inherited descriptor.
class ReadyFile {
 public:
  explicit ReadyFile(const fs::path& path) : mPath(path) {
    mFd = open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  }
  ~ReadyFile() {
    if (mFd >= 0) close(mFd);
  }
  std::string Setting() const { return std::to_string(mFd); }
  std::string Text() const { return support::ReadFile(mPath); }

 private:
  fs::path mPath;
  int mFd = -1;
};

TEST(ReadySignal, OneLineEachTimeTheUpdaterWaitsForInput) {
  struct Case {
    const char* script;
    std::map<std::string, std::string> settings;
    int waits;
  } cases[] = {
      {"command 'quit'\n", {}, 1},
      // The event loop, the About alert, the event loop again.
      {"command 'abou'\nalert 1\ncommand 'quit'\n", {}, 3},
      // The old-system warning comes first.
      {"alert 1\nclose\ncommand 'quit'\n", {{"TOOLBOX_SYSTEM_VERSION", "0x1055"}}, 3},
  };
  for (const Case& test : cases) {
    support::ScratchDir scratch;
    ReadyFile ready(scratch / "ready");
    auto settings = test.settings;
    settings["TOOLBOX_READY_FD"] = ready.Setting();
    auto run = support::RunUpdater(test.script, settings);
    EXPECT_EQ(run.exitStatus, 0) << test.script << run.Text() << run.stderrText;
    std::string expected;
    for (int i = 0; i < test.waits; ++i) expected += "ready\n";
    EXPECT_EQ(ready.Text(), expected) << test.script;
    EXPECT_EQ(run.stderrText, "") << test.script;
  }
}

TEST(ReadySignal, TheOpenerGetsNeitherTheDescriptorNorTheSetting) {
  support::ScratchDir scratch;
  fs::path game = support::MakeGame(scratch / "Applications/Velmara", "Velmara.app");
  ReadyFile ready(scratch / "ready");
  // The opener writes down the setting it got and where the descriptor leads.
  fs::path opener = scratch / "opener", seen = scratch / "seen";
  support::WriteFile(opener,
                     "#!/bin/sh\n{ echo \"setting ${TOOLBOX_READY_FD-unset}\"; readlink "
                     "/proc/$$/fd/" +
                         ready.Setting() + " || echo closed; } > '" + seen.string() +
                         ".tmp'\nmv '" + seen.string() + ".tmp' '" + seen.string() + "'\n");
  fs::permissions(opener, fs::perms::owner_all);
  auto run = support::RunUpdater("opener real\npress 'ok  '\nchoose " + game.string() + "\n",
                                 {{"TOOLBOX_READY_FD", ready.Setting()},
                                  {"TOOLBOX_OPEN", opener.string()},
                                  {"TOOLBOX_APPLICATIONS", (scratch / "Applications").string()}});
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(ready.Text(), "ready\nready\n");  // the event loop, the choose dialog
  // The opener is started detached: wait for what it writes.
  support::WaitUntil([&] { return fs::exists(seen); }, std::chrono::seconds(20),
                     std::chrono::milliseconds(10));
  EXPECT_EQ(support::ReadFile(seen), "setting unset\nclosed\n");
}

TEST(ReadySignal, ADescriptorThatIsNotOpenIsSaidAndIgnored) {
  for (const char* value : {"abc", "999", "-1", "3x"}) {
    auto run = support::RunUpdater("command 'quit'\n", {{"TOOLBOX_READY_FD", value}});
    EXPECT_EQ(run.exitStatus, 0) << value << run.stderrText;
    EXPECT_TRUE(run.Has("quit")) << value << run.Text();
    EXPECT_EQ(run.stderrText, std::string("Update: TOOLBOX_READY_FD \"") + value +
                                  "\" is not an open descriptor; readiness is not reported\n");
  }
}

}  // namespace
