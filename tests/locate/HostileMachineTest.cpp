// The Locate flow on a busy machine shared with a hostile local user:
// processes that come and go, a FIFO where a file should be, look-alikes of
// the game run by another user, and the game started in unusual ways.
#include <sys/stat.h>

#include "LocateFixture.h"
#include "support/BackgroundProcess.h"
#include "support/ProcessChurn.h"
#include "support/SkippedCases.h"

namespace locate {
namespace {

constexpr uid_t kNobody = 65534;

const std::string kRunningAlert =
    "alert note \"Velmara is running. Please quit the game, then press Locate again.\" buttons "
    "\"OK\"=1 default 1 cancel 0";
const std::string kLookAndCancel = "press 'ok  '\ncancel\ncommand 'quit'\n";

// A bundle whose program is a copy of sleep, with the game's signature in
// its PkgInfo (no Info.plist); answers the program's path.
fs::path SleeperBundle(const fs::path& bundle, const std::string& pkgInfo = "APPLVlmr") {
  fs::create_directories(bundle / "Contents/MacOS");
  support::WriteFile(bundle / "Contents/PkgInfo", pkgInfo);
  fs::path program = bundle / "Contents/MacOS/Velmara";
  fs::copy_file("/bin/sleep", program);
  fs::permissions(program, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                               fs::perms::group_read | fs::perms::others_read);
  return program;
}

void MakeFifo(const fs::path& path) {
  fs::create_directories(path.parent_path());
  std::error_code ignored;
  fs::remove(path, ignored);
  ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

// Many presses of Locate while short-lived processes start and end all
// around: every one walks the process list to its end and opens the dialog.
TEST_F(LocateTest, PressesWhileProcessesComeAndGo) {
  Game();
  support::ProcessChurn churn;
  for (int press = 0; press < 25; ++press) {
    SCOPED_TRACE(press);
    auto run = Locate(kLookAndCancel);
    ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    ASSERT_EQ(run.Starting("choose folder").size(), 1u) << run.Text();
  }
  EXPECT_GT(churn.Started(), 25);
}

// A FIFO in the place of a file that the updater reads on the way to the
// dialog: it is taken as unreadable, and the Locate flow goes on.
TEST_F(LocateTest, FifoWhereAFileShouldBe) {
  struct Case {
    const char* what;
    std::string fifo;      // relative to the scratch folder
    bool running;          // a process of this user runs from Busy.app
    std::string choose;    // the item chosen, relative to the Applications folder; empty: cancel
    std::string expected;  // a line of the transcript
  };
  const Case cases[] = {
      {"Info.plist of a running process's bundle", "Busy.app/Contents/Info.plist", true, "",
       "choose cancelled"},
      {"PkgInfo of a running process's bundle", "Busy.app/Contents/PkgInfo", true, "",
       "choose cancelled"},
      {"Info.plist of a bundle the Applications folder holds",
       "Applications/Other/Thing.app/Contents/Info.plist", false, "", "choose cancelled"},
      {"Info.plist of a folder the dialog lists", "Applications/Velmara/Odd/Contents/Info.plist",
       false, "", "  item \"Odd\" folder"},
      {"Info.plist of the chosen copy", "Applications/Velmara/Velmara.app/Contents/Info.plist",
       false, "Velmara/Velmara.app", "quit"},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    RemoveHandOff();
    fs::remove_all(mApplications);
    fs::remove_all(mScratch / "Busy.app");
    Game();
    std::optional<support::BackgroundProcess> busy;
    if (test.running) {
      fs::path program = SleeperBundle(mScratch / "Busy.app", "APPLBusy");
      busy.emplace(support::ProcessStart({program.string(), "60"}));
      ASSERT_NE(busy->Pid(), 0);
    }
    MakeFifo(mScratch / test.fifo);
    std::string script =
        test.choose.empty()
            ? kLookAndCancel
            : "press 'ok  '\nchoose " + Quote((mApplications / test.choose).string()) + "\n";
    auto run = Locate(script);
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_TRUE(run.Starting("alert").empty()) << run.Text();
    EXPECT_TRUE(run.Has(test.expected)) << run.Text();
  }
}

TEST_F(LocateTest, FifoAsTheInstallerPackagesInfo) {
  support::ScratchDir copy;
  fs::path bundle = support::CopyBundle(copy);
  MakeFifo(bundle / "Contents/Resources/Update (US).pkg/Contents/Info.plist");
  fs::path game = Game();
  auto run = Locate("press 'ok  '\nchoose " + Quote(game.string()) + "\nalert 1\n", {}, bundle);
  EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_TRUE(run.Has(ProblemAlert(6))) << run.Text();
  EXPECT_TRUE(run.Starting("open ").empty());
}

// The game running however it was started is seen; a look-alike that
// another user runs is not, so no other user can hold the update back.
TEST_F(LocateTest, WhichRunningProcessesAreTheGame) {
  fs::path game = Game();
  fs::path script = game / "Contents/MacOS/Velmara";
  fs::copy_file(fs::path(UPDATE_SOURCE_DIR) / "demo/Velmara.app/Contents/MacOS/Velmara", script,
                fs::copy_options::overwrite_existing);
  fs::create_directories(mScratch / "bin");
  fs::create_symlink(script, mScratch / "bin/velmara");
  fs::path folder = game.parent_path();
  std::optional<std::string> noOtherUser = support::CannotRunAs(kNobody);
  fs::permissions(mScratch.Path(), fs::perms::others_exec | fs::perms::group_exec,
                  fs::perm_options::add);
  fs::path fake = mScratch / "Shared/Velmara.app";
  fs::path fakeProgram = SleeperBundle(fake);
  fs::permissions(fake.parent_path(), fs::perms::others_exec, fs::perm_options::add);

  struct Case {
    const char* what;
    support::ProcessStart start;
    bool anotherUser;
    bool seen;
  };
  const Case cases[] = {
      {"the game's script through a link", support::ProcessStart({(mScratch / "bin/velmara")}),
       false, true},
      {"the game's script by a relative path",
       support::ProcessStart({"/bin/sh", "Velmara.app/Contents/MacOS/Velmara"}, "",
                             folder.string()),
       false, true},
      {"another user's look-alike bundle",
       support::ProcessStart({fakeProgram.string(), "60"}, "", "", kNobody), true, false},
      {"another user's sleep named as the game",
       support::ProcessStart({script.string(), "60"}, "/bin/sleep", "", kNobody), true, false},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    if (test.anotherUser && noOtherUser) {
      support::SkipCase(test.what, "cannot run a process as another user here: " + *noOtherUser);
      continue;
    }
    support::BackgroundProcess process(test.start);
    ASSERT_NE(process.Pid(), 0);
    auto run = Locate(test.seen ? "press 'ok  '\nalert 1\ncommand 'quit'\n" : kLookAndCancel);
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_EQ(run.Has(kRunningAlert), test.seen) << run.Text();
    EXPECT_EQ(run.Starting("choose folder").size(), test.seen ? 0u : 1u) << run.Text();
  }
}

}  // namespace
}  // namespace locate
