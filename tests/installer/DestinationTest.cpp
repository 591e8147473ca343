// Places the installer cannot or may not write: a game another user owns, a
// read-only volume, a disk that fills up while the update is written. Each is
// refused or given up cleanly, the old game exactly as it was.
#include <pwd.h>

#include <functional>

#include "Groups.h"
#include "InstallerFixture.h"

namespace installer {
namespace {

// Runs the installer as a separate program against destinations it must turn down and compares
// Snapshot trees from before and after. Two tests use ownership and permission bits, with setpriv
// dropping root's rights when the suite runs as root. The other two go through InstallOnSmallDisk,
// which builds one shell script and hands it to RunInMountNamespace. The mount disappears with its
// namespace, so the script copies the disk's contents out before it ends. The tests take an
// exitStatus of -1 as the sign that no namespace could be made, and skip.
class DestinationTest : public InstallerTest {
 protected:
  // Runs a shell script in a mount namespace of its own, where the test may
  // mount; false when no such namespace can be made here.
  bool RunInMountNamespace(const std::string& script, Result* result) {
    std::vector<std::string> unshare = {"unshare", "--mount", "--fork"};
    // An ordinary user may not make a mount namespace directly. Inside a new user namespace the
    // user is mapped to root, which brings the right to mount there.
    if (geteuid() != 0) unshare = {"unshare", "--user", "--map-root-user", "--mount", "--fork"};
    std::vector<std::string> probe = unshare;
    // Making the namespace can succeed where mounting is still refused, so the probe mounts for
    // real. The mount on /mnt is private to the probe and goes when its shell exits.
    probe.insert(probe.end(), {"sh", "-c", "mount -t tmpfs tmpfs /mnt"});
    // Returns before result is touched, so the caller's Result keeps the value it came with.
    if (RunProgram(probe, Environment(), mScratch.Path()).exitStatus != 0) return false;
    unshare.insert(unshare.end(), {"sh", "-c", script});
    *result = RunProgram(unshare, Environment(), mScratch.Path());
    // True says that the script was run, not that it succeeded; its exit status is in result.
    return true;
  }

  // The usual scene, installed onto a small tmpfs of `size` (mounted
  // read-only when `readOnly`); the tree the tmpfs holds afterwards.
  Tree InstallOnSmallDisk(const std::string& size, bool readOnly, Result* run) {
    // disk is the mount point, while after is an ordinary folder outside the tmpfs that outlives
    // the namespace.
    fs::path disk = mScratch / "disk", after = mScratch / "after";
    fs::create_directories(disk);
    fs::create_directories(after);
    WriteHandOff(disk / "Velmara.app");
    // The order matters. The game is copied in while the disk is still writable, and the bind
    // mount is made read-only afterwards. set -e stops on a failed setup, but the installer's own
    // failure is caught with || so that the copy to after still happens and its status is passed
    // on by the last exit. The output files lie outside the disk, so they take none of its space.
    std::string script = "set -e; mount -t tmpfs -o size=" + size + " tmpfs '" + disk.string() +
                         "'; cp -a '" + Game().string() + "' '" + disk.string() + "/';" +
                         (readOnly ? " mount --bind '" + disk.string() + "' '" + disk.string() +
                                         "'; mount -o remount,bind,ro '" + disk.string() + "';"
                                   : "") +
                         " status=0; '" + kProgram + "' -pkg '" + mPackage.string() + "' > '" +
                         (mScratch / "installer.out").string() + "' 2> '" +
                         (mScratch / "installer.err").string() + "' || status=$?; cp -a '" +
                         disk.string() + "/.' '" + after.string() + "/'; exit $status";
    if (!RunInMountNamespace(script, run)) return {};
    // The script sent the installer's output to files, so it is put back where the tests look for
    // it.
    run->out = support::ReadFile(mScratch / "installer.out");
    run->err = support::ReadFile(mScratch / "installer.err");
    return Snapshot(after);
  }
};

TEST_F(DestinationTest, AGameTheUserMayNotChangeIsRefusedUpFront) {
  SetUpScene();
  Tree before = Snapshot(mApps);
  std::string owner;
  std::vector<std::string> asUser;
  // Permission bits do not hold root back, so as root the installer has to run under another user.
  // An ordinary user takes write permission away from the folder instead.
  if (geteuid() == 0) {
    // Installed by root, updated by someone else.
    struct passwd* nobody = getpwnam("nobody");
    if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run the installer as";
    chmod(mScratch.Path().c_str(), 0755);
    fs::create_directories(mData);
    // The other user must be able to write here, so that the game's folder is what stops the run.
    chmod(mData.c_str(), 0777);
    owner = "root";
    // Supplementary groups are cleared because setting the two IDs alone would leave root's groups
    // in force. The -- ends setpriv's options, so -pkg reaches the installer.
    asUser = {"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
              "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--"};
  } else {
    chmod(mApps.c_str(), 0555);
    owner = getpwuid(geteuid())->pw_name;
  }
  std::vector<std::string> arguments = asUser;
  arguments.insert(arguments.end(), {kProgram, "-pkg", mPackage.string()});
  Result run = RunProgram(arguments, Environment(), mScratch.Path());
  chmod(mApps.c_str(), 0755);
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_EQ(run.err, "You may not change " + mApps.string() + ", which belongs to " + owner +
                         ".\nNothing was changed. Ask " + owner +
                         " to run the update, or update a copy of the game that you own.\n");
  EXPECT_EQ(Snapshot(mApps), before);
}

// Where each user has a group of their own and a umask of 002, every folder
// they make is writable by that group, which holds nobody else.
TEST_F(DestinationTest, FoldersOnlyTheOwnersOwnGroupMayWriteToAreUpdated) {
  if (!PrimaryGroupIsOwn()) GTEST_SKIP() << "the user's primary group is not theirs alone";
  SetUpScene();
  Tree after = Updated(Snapshot(Game()));
  for (const fs::path& folder : {mScratch / "Applications", mApps, Game()}) {
    chmod(folder.c_str(), 0775);
  }
  Result run = Install();
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(Snapshot(Game()), after);
}

TEST_F(DestinationTest, AFolderInsideTheGameOfAnotherOwnerIsFoundBeforeTheExchange) {
  if (geteuid() != 0) GTEST_SKIP() << "needs root to give a folder to another owner";
  struct passwd* nobody = getpwnam("nobody");
  if (nobody == nullptr) GTEST_SKIP() << "no user \"nobody\" to run the installer as";
  SetUpScene();
  chmod(mScratch.Path().c_str(), 0755);
  fs::create_directories(mData);
  chmod(mData.c_str(), 0777);
  // The game is the user's, but a folder in it is root's: the old copy could
  // never be removed after the exchange.
  for (const fs::path& path : fs::recursive_directory_iterator(mScratch / "Applications")) {
    // lchown changes a symbolic link itself, where chown would follow it to its target.
    lchown(path.c_str(), nobody->pw_uid, nobody->pw_gid);
  }
  // The iterator yields what is in the folder but not the folder itself.
  lchown((mScratch / "Applications").c_str(), nobody->pw_uid, nobody->pw_gid);
  fs::path locked = Game() / "Contents/Resources/Locked";
  // Made after the ownership loop, so it stays root's.
  fs::create_directories(locked);
  // A file inside matters: an empty folder could be removed by the owner of its parent, a filled
  // one of root's could not.
  support::WriteFile(locked / "file", "root's\n");
  Tree before = Snapshot(mApps);
  Result run = RunProgram({"setpriv", "--reuid=" + std::to_string(nobody->pw_uid),
                           "--regid=" + std::to_string(nobody->pw_gid), "--clear-groups", "--",
                           kProgram, "-pkg", mPackage.string()},
                          Environment(), mScratch.Path());
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  // rfind from position 0 can match at the start alone, so this is a prefix test.
  EXPECT_EQ(run.err.rfind("You may not change " + locked.string() + ", which belongs to root.", 0),
            0u)
      << run.err;
  EXPECT_EQ(Snapshot(mApps), before);
}

// Another user's hand where the game is: a folder on the way to it, or a
// hand-off file. The install run as root is refused, naming that user.
TEST_F(DestinationTest, WhatAnotherUserOwnsIsNotTrusted) {
  struct Case {
    const char* what;
    std::function<fs::path(DestinationTest&)> given;  // what is given to nobody
    std::string message;
  } cases[] = {
      {"the folder that holds the game", [](DestinationTest& test) { return test.mApps; },
       "Another user could change $APPS while it is updated: it belongs to nobody.\nNothing was "
       "changed. Update a copy of the game in folders that only you (or the system) may "
       "change.\n"},
      {"the game's bundle", [](DestinationTest& test) { return test.Game(); },
       "Another user could change $APPS/Velmara.app while it is updated: it belongs to "
       "nobody.\n"},
      {"a hand-off file", [](DestinationTest& test) { return test.mHandOff / "_AppPath.txt"; },
       "The update's instructions were changed by another user (nobody).\nRun the updater "
       "again.\n"},
  };
  for (const Case& each : cases) {
    SCOPED_TRACE(each.what);
    fs::remove_all(mScratch / "Applications");
    SetUpScene();
    if (geteuid() != 0 || lchown(each.given(*this).c_str(), 65534, 65534) != 0)
      GTEST_SKIP() << "a file cannot be given to another user here (needs root)";
    Tree before = Snapshot(mApps);
    Result run = Install();
    EXPECT_EQ(run.exitStatus, 1) << run.Text();
    std::string message = each.message;
    for (size_t at; (at = message.find("$APPS")) != std::string::npos;)
      message.replace(at, 5, mApps.string());
    EXPECT_EQ(run.err.substr(0, message.size()), message) << run.err;
    EXPECT_EQ(Snapshot(mApps), before);
    EXPECT_FALSE(fs::exists(mData / "Installer/Receipts"));
  }
}

TEST_F(DestinationTest, AReadOnlyVolumeIsRefusedUpFront) {
  SetUpScene();
  Tree before = Snapshot(Game());
  Result run;
  Tree after = InstallOnSmallDisk("4m", true, &run);
  if (run.exitStatus == -1) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_EQ(run.err.rfind((mScratch / "disk").string() + " is on a read-only volume.\n", 0), 0u)
      << run.err;
  Tree expected;
  // The snapshot was taken one level above the game, so Contents/Info.plist is expected as
  // Velmara.app/Contents/Info.plist. Comparing whole maps also catches an extra entry left on the
  // disk.
  for (auto& [path, what] : before) expected["Velmara.app/" + path] = what;
  expected["Velmara.app"] = "folder 0755";
  EXPECT_EQ(after, expected) << Describe(after);
}

TEST_F(DestinationTest, ADiskThatFillsUpLeavesTheOldGameAsItWas) {
  PackagePlan plan;
  // 3 << 20 is 3,145,728 bytes, three times what the 1m disk below can hold.
  plan.files["Contents/Resources/GameData/levels/huge.dat"] = std::string(3 << 20, 'x');
  SetUpScene(plan);
  Tree before = Snapshot(Game());
  Result run;
  Tree after = InstallOnSmallDisk("1m", false, &run);
  if (run.exitStatus == -1) GTEST_SKIP() << "no mount namespace can be made here";
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_EQ(run.err, "There is not enough space on the disk of " +
                         (mScratch / "disk/Velmara.app").string() +
                         ".\nThe game was not changed. Make some room, then run the update "
                         "again.\n");
  Tree expected;
  for (auto& [path, what] : before) expected["Velmara.app/" + path] = what;
  expected["Velmara.app"] = "folder 0755";
  EXPECT_EQ(after, expected) << "the work folder must be gone too\n" << Describe(after);
}

}  // namespace
}  // namespace installer
