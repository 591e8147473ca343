// What others do between the installer's checks and its exchange, with the
// testing copy paused there: the game started, a folder on the way to it
// moved and a link put in its place. The copy checked is the copy replaced,
// or nothing is.
#include <sys/socket.h>

#include <optional>

#include "InstallerFixture.h"
#include "support/BackgroundProcess.h"

namespace installer {
namespace {

// The point between the last check of the game and its exchange.
constexpr const char* kBeforeTheExchange = "receipt-prepared";

// An install of the usual scene's package that pauses at `point` until the
// test lets it go on.
class PausedInstall {
 public:
  // `asUser`: the words that run the installer as another user; `name`
  // names its output files in the scratch folder.
  PausedInstall(InstallerTest& test, const std::string& point,
                const std::vector<std::string>& asUser = {}, const std::string& name = "run")
      : mPoint(point), mScratch(test.mScratch.Path()), mName(name) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
      mWhy = "no socket pair";
      return;
    }
    mOurs = ends[0];
    fcntl(ends[1], F_SETFD, 0);  // the installer's end goes to it
    support::Command command;
    std::vector<std::string> words = asUser;
    words.insert(words.end(), {kProgram, "-pkg", test.mPackage.string()});
    command.program = words[0];
    command.arguments.assign(words.begin() + 1, words.end());
    command.environment = test.Environment(
        {{"INSTALLER_TEST_PAUSE_AT", point}, {"INSTALLER_TEST_PAUSE_FD", std::to_string(ends[1])}});
    command.output = mScratch / (mName + ".out");
    command.errors = mScratch / (mName + ".err");
    mProcess.Start(command, &mWhy);
    close(ends[1]);
  }
  ~PausedInstall() {
    if (mOurs >= 0) close(mOurs);
  }

  // Waits until the installer stands at the point; false when it ended
  // before, with why.
  bool Paused(std::string* why) {
    std::string line;
    char c;
    while (mOurs >= 0 && read(mOurs, &c, 1) == 1 && c != '\n') line += c;
    if (line == "paused " + mPoint) return true;
    *why = mWhy + support::ReadFile(mScratch / (mName + ".out")) +
           support::ReadFile(mScratch / (mName + ".err"));
    return false;
  }

  // Lets it go on, and waits for its end and for what it left running.
  Result Finish() {
    Release();
    Result result = Ended();
    WaitForRemovals();
    return result;
  }

  // Lets what paused go on.
  void Release() {
    if (write(mOurs, "g", 1) != 1) ADD_FAILURE() << "the installer is gone";
    close(mOurs);
    mOurs = -1;
  }

  // Waits for the installer's end (not for what it left running).
  Result Ended() {
    Result result;
    result.exitStatus = mProcess.Wait();
    result.out = support::ReadFile(mScratch / (mName + ".out"));
    result.err = support::ReadFile(mScratch / (mName + ".err"));
    return result;
  }

 private:
  std::string mPoint;
  fs::path mScratch;
  std::string mName;
  int mOurs = -1;
  support::Process mProcess;
  std::string mWhy;
};

TEST_F(InstallerTest, TheGameStartedJustBeforeTheExchangeStopsTheInstall) {
  SetUpScene();
  Tree before = Snapshot(mApps);
  PausedInstall install(*this, kBeforeTheExchange);
  std::string why;
  ASSERT_TRUE(install.Paused(&why)) << why;
  RunningGame game(Game());
  Result run = install.Finish();
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_EQ(run.err,
            "The game is running.\nNothing was changed. Quit the game, then run the update "
            "again.\n");
  EXPECT_EQ(Snapshot(mApps), before) << Describe(Snapshot(mApps));
  EXPECT_TRUE(fs::is_empty(mData / "Installer/Receipts")) << "a receipt, or a pending one";
}

// The folder that holds the game moved away, and in its place a link to a
// folder with another maker's bundle of the same name: the game that was
// checked is the one updated, under its new name, which the message and the
// receipt give; the other bundle is not touched.
TEST_F(InstallerTest, AFolderSwappedForALinkBeforeTheExchangeChangesNothingElse) {
  SetUpScene();
  Tree before = Snapshot(Game());
  fs::path elsewhere = mScratch / "Elsewhere";
  GamePlan other;
  other.creator = "Othr";
  WriteTree(elsewhere / "Velmara.app", other.files, GameInfoPlist("1.0.5", "Othr"));
  Tree others = Snapshot(elsewhere);
  PausedInstall install(*this, kBeforeTheExchange);
  std::string why;
  ASSERT_TRUE(install.Paused(&why)) << why;
  fs::path moved = mScratch / "Applications/Moved";
  fs::rename(mApps, moved);
  fs::create_directory_symlink(elsewhere, mApps);

  Result run = install.Finish();
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  fs::path updated = moved / "Velmara.app";
  EXPECT_NE(
      run.out.find("The update was installed: " + updated.string() + " is now at version 1.0.6.\n"),
      std::string::npos)
      << run.out;
  EXPECT_EQ(Snapshot(updated), Updated(before)) << Describe(Snapshot(updated));
  EXPECT_EQ(Snapshot(elsewhere), others) << Describe(Snapshot(elsewhere));
  EXPECT_NE(support::ReadFile(Receipt("com.example.test.pkg", updated))
                .find("<string>" + updated.string() + "</string>"),
            std::string::npos);
  EXPECT_FALSE(fs::exists(Receipt()));
}

// A folder that another user leaves inside the game between the checks and
// the exchange (in a folder of the game that anyone may write in) cannot be
// removed with the old copy: the removal, after the install, leaves it to the
// next run, which moves it out of the way, with a note naming it, and
// installs.
TEST_F(InstallerTest, WhatAnotherUserLeftInTheOldCopyBlocksNoLaterInstall) {
  constexpr uid_t kUser = 4242, kOther = 65534;
  if (std::optional<std::string> why = support::CannotRunAs(kUser)) GTEST_SKIP() << *why;
  // Changed in place, the game keeps the folder: it never is in an old copy.
  if (PerFileCommit()) GTEST_SKIP() << "the update is applied in place in this run";
  SetUpScene();
  fs::path saves = Game() / "Contents/Resources/Saves";
  fs::create_directories(saves);
  fs::create_directories(mData);
  chmod(mScratch.Path().c_str(), 0755);
  for (const fs::path& path : {mScratch / "Applications", mData, mHandOff}) {
    lchown(path.c_str(), kUser, kUser);
    for (const fs::path& inside : fs::recursive_directory_iterator(path))
      lchown(inside.c_str(), kUser, kUser);
  }
  chmod(saves.c_str(), 0777);
  const std::vector<std::string> asUser = {"setpriv", "--reuid=" + std::to_string(kUser),
                                           "--regid=" + std::to_string(kUser), "--clear-groups",
                                           "--"};
  PausedInstall install(*this, kBeforeTheExchange, asUser);
  std::string why;
  ASSERT_TRUE(install.Paused(&why)) << why;
  fs::path planted = saves / "planted";
  support::WriteFile(planted / "file", "another user's\n");
  for (const fs::path& path : {planted, planted / "file"}) lchown(path.c_str(), kOther, kOther);
  Result first = install.Finish();
  EXPECT_EQ(first.exitStatus, 0) << first.Text();
  EXPECT_EQ(first.err, "");
  EXPECT_TRUE(fs::exists(WorkFolder() / "tree/Contents/Resources/Saves/planted/file"));

  PackagePlan later;
  later.version = "1.0.7";
  later.removed.clear();
  MakePackage(later);
  Result second =
      RunProgram({"setpriv", "--reuid=" + std::to_string(kUser), "--regid=" + std::to_string(kUser),
                  "--clear-groups", "--", kProgram, "-pkg", mPackage.string()},
                 Environment(), mScratch.Path());
  EXPECT_EQ(second.exitStatus, 0) << second.Text();
  EXPECT_NE(second.out.find("is now at version 1.0.7."), std::string::npos) << second.Text();
  EXPECT_NE(second.err.find("Note: " + mApps.string() +
                            "/.Velmara.app.left-1/tree/Contents/Resources/Saves/planted/file "
                            "could not be removed: Permission denied."),
            std::string::npos)
      << second.Text();
  EXPECT_FALSE(fs::exists(WorkFolder()));
}

// The install says it is done as soon as the game is new and its receipt in
// place: its old copy is removed afterwards, by a process it leaves, which
// the installer's end does not wait for. An install started meanwhile waits
// for that removal rather than refusing the folder as busy.
TEST_F(InstallerTest, TheInstallIsDoneBeforeItsOldCopyIsRemoved) {
  SetUpScene();
  Tree after = Updated(Snapshot(Game()));
  PausedInstall install(*this, "removing");
  std::string why;
  ASSERT_TRUE(install.Paused(&why)) << why;
  Result first = install.Ended();
  EXPECT_EQ(first.exitStatus, 0) << first.Text();
  EXPECT_NE(first.out.find("The update was installed: "), std::string::npos) << first.Text();
  EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
  EXPECT_TRUE(fs::exists(Receipt()));
  EXPECT_TRUE(fs::exists(WorkFolder() / (PerFileCommit() ? "old/0" : "tree")));

  PackagePlan later;
  later.version = "1.0.7";
  later.removed.clear();
  MakePackage(later);
  PausedInstall second(*this, "waiting", {}, "second");
  ASSERT_TRUE(second.Paused(&why)) << why;
  install.Release();
  Result next = second.Finish();
  EXPECT_EQ(next.exitStatus, 0) << next.Text();
  EXPECT_NE(next.out.find("is now at version 1.0.7."), std::string::npos) << next.Text();
  EXPECT_FALSE(fs::exists(WorkFolder()));
}

}  // namespace
}  // namespace installer
