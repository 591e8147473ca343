// Which keys an installer trusts: those in its own bundle's TrustedKeys
// folder, and only where nobody but root or the user who runs it could have
// put them; and -allowUntrusted, which installs a package that is not
// signed by one of them and says so.
#include <sys/stat.h>

#include <functional>

#include "Groups.h"
#include "InstallerFixture.h"
#include "support/SkippedCases.h"

namespace installer {
namespace {

// Runs the installer as a separate program and judges it by its exit status, its error text and a
// snapshot of the game folder. The first test is driven by a table: each entry's function alters a
// private copy of the installer's bundle and returns the refusal that alteration must cause, so
// change and expectation stay together. The package is prepared once and shared by the cases,
// while the bundle copy and the game are made anew for each. The second test leaves the bundle
// alone and changes the package instead, first its signature and then its bill of materials.
class TrustedKeysTest : public InstallerTest {
 protected:
  // Starts the program inside the given copy, not kProgram, so that the keys folder it examines is
  // the one the case has altered.
  Result InstallWith(const fs::path& bundle) {
    return RunProgram({(bundle / "Contents/MacOS/Installer").string(), "-pkg", mPackage.string()},
                      Environment(), mScratch.Path());
  }
};

TEST_F(TrustedKeysTest, CountOnlyWhereNobodyElseCouldHavePutThem) {
  const std::string id = KeyIdOf(kPublisherPublicKey);
  // An unfit key file only drops out of the set, so the refusal speaks of a key that is not among
  // the trusted ones. An unfit folder makes the whole set unusable and gets the other message,
  // with the path at fault.
  std::string notAmong = "it is signed with the key " + id + ", which is not among them.";
  struct Case {
    const char* name;
    // Changes the copy (its bundle given); the detail of the refusal, or
    // empty when the package is to be installed.
    std::function<std::string(const fs::path& bundle)> change;
    bool needsRoot = false;
    bool needsOwnGroup = false;
  } cases[] = {
      {"the copy as it is", [](const fs::path&) { return std::string(); }},
      {"in a folder everybody may write to, with the sticky bit",
       [](const fs::path&) { return std::string(); }},
      {"no keys folder",
       [](const fs::path& bundle) {
         fs::remove_all(bundle / kTrustedKeysFolder);
         return "the installer's trusted keys cannot be used (" +
                (bundle / kTrustedKeysFolder).string() + ": No such file or directory).";
       }},
      {"keys folder others may write to",
       [](const fs::path& bundle) {
         chmod((bundle / kTrustedKeysFolder).c_str(), 0777);
         return "the installer's trusted keys cannot be used (" +
                (bundle / kTrustedKeysFolder).string() + ": others may write to it).";
       }},
      {"a folder above that another group may write to",
       [](const fs::path& bundle) {
         // An owner of -1 leaves the owner as it is, so only the group differs from a good copy.
         // The refusal must name Contents, the folder at fault, though the keys folder below it is
         // untouched.
         EXPECT_EQ(lchown((bundle / "Contents").c_str(), static_cast<uid_t>(-1), 4242), 0);
         chmod((bundle / "Contents").c_str(), 0775);
         return "the installer's trusted keys cannot be used (" + (bundle / "Contents").string() +
                ": others may write to it).";
       },
       true},
      {"folders the owner's own group may write to",
       [](const fs::path& bundle) {
         chmod((bundle / "Contents").c_str(), 0775);
         // Group write permission on both folders is accepted here, because the group has no
         // member but the owner.
         chmod((bundle / kTrustedKeysFolder).c_str(), 0775);
         return std::string();
       },
       false, true},
      {"key file others may write to",
       [notAmong](const fs::path& bundle) {
         chmod((bundle / kTrustedKeysFolder / "demo-publisher.pub").c_str(), 0666);
         return notAmong;
       }},
      {"key file that is a link",
       [notAmong](const fs::path& bundle) {
         fs::path key = bundle / kTrustedKeysFolder / "demo-publisher.pub";
         fs::remove(key);
         // The link leads to the very key the package is signed with, so the refusal can only come
         // from the file being a link, not from its content.
         fs::create_symlink(kPublisherPublicKey, key);
         return notAmong;
       }},
      {"key file of another user",
       [notAmong](const fs::path& bundle) {
         EXPECT_EQ(lchown((bundle / kTrustedKeysFolder / "demo-publisher.pub").c_str(), 4242, 0),
                   0);
         return notAmong;
       },
       true},
      {"keys folder of another user",
       [](const fs::path& bundle) {
         EXPECT_EQ(lchown((bundle / kTrustedKeysFolder).c_str(), 4242, 0), 0);
         return "the installer's trusted keys cannot be used (" +
                (bundle / kTrustedKeysFolder).string() + ": it belongs to 4242).";
       },
       true},
  };
  SetUpScene();
  for (const Case& each : cases) {
    SCOPED_TRACE(each.name);
    if (each.needsRoot && geteuid() != 0) continue;  // only root can give a file away
    if (each.needsOwnGroup && !PrimaryGroupIsOwn()) {
      support::SkipCase(each.name, "the user's primary group is not theirs alone");
      continue;
    }
    // The case's name becomes a folder name, so names must be unique and hold no slash.
    fs::path where = mScratch / "copies" / each.name;
    fs::create_directories(where);
    // The mode is chosen by the word "sticky" in the case's name, so renaming that case would
    // quietly drop its condition. With the sticky bit, others may add entries to the folder but
    // cannot rename or remove the bundle, which is why the copy still counts.
    if (std::string(each.name).find("sticky") != std::string::npos) chmod(where.c_str(), 01777);
    fs::path bundle = CopyInstallerBundle(where);
    std::string detail = each.change(bundle);
    // A case that installs leaves an updated game behind, so the next one needs a fresh game, and
    // the snapshot has to follow the remake.
    fs::remove_all(Game());
    MakeGame();
    Tree before = Snapshot(Game());
    Result run = InstallWith(bundle);
    if (detail.empty()) {
      EXPECT_EQ(run.exitStatus, 0) << run.Text();
      continue;
    }
    EXPECT_EQ(run.exitStatus, 1) << run.Text();
    // Only the first line is compared; without a line feed, find gives npos and substr takes the
    // whole text.
    EXPECT_EQ(run.err.substr(0, run.err.find('\n')),
              "The package " + mPackage.string() +
                  " is not signed by a publisher this installer trusts: " + detail);
    EXPECT_EQ(Snapshot(Game()), before);
  }
}

TEST_F(TrustedKeysTest, AllowUntrustedInstallsAnUnsignedPackageAndSaysSo) {
  SetUpScene();
  mSignBeforeRun = false;
  fs::remove(mPackage / "Contents/Manifest.minisig");
  // The expected tree is worked out from the game before the run, since afterwards the old state
  // is gone.
  Tree after = Updated(Snapshot(Game()));
  Result run = RunProgram({kProgram, "-pkg", mPackage.string(), "-allowUntrusted"}, Environment(),
                          mScratch.Path());
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(run.err,
            "Warning: the package is not signed by a publisher this installer trusts (it is not "
            "signed). It is installed all the same, as -allowUntrusted asks.\n"
            "The package was installed without a trusted signature (-allowUntrusted).\n");
  EXPECT_EQ(Snapshot(Game()), after);

  // The bill of materials still holds the payload to its digests.
  fs::remove_all(Game());
  MakeGame();
  Tree before = Snapshot(Game());
  std::string bom = support::ReadFile(mPackage / "Contents/Archive.bom");
  // The search text begins with the space that ends the digest, so the character just before the
  // match is the digest's last.
  size_t at = bom.find(" Contents/Resources/GameData/world.dat");
  ASSERT_NE(at, std::string::npos);
  // Always changes the character yet keeps it a hexadecimal digit, so the line stays well formed
  // and only the comparison fails: 7 becomes 0, and 0 becomes 1.
  bom[at - 1] = bom[at - 1] == '0' ? '1' : '0';
  support::WriteFile(mPackage / "Contents/Archive.bom", bom);
  // The flag stands before -pkg here and after it in the first run, so both orders are covered.
  run = RunProgram({kProgram, "-allowUntrusted", "-pkg", mPackage.string()}, Environment(),
                   mScratch.Path());
  EXPECT_EQ(run.exitStatus, 1) << run.Text();
  EXPECT_NE(run.err.find("world.dat does not match its digest in the bill of materials."),
            std::string::npos)
      << run.err;
  EXPECT_EQ(Snapshot(Game()), before);
}

}  // namespace
}  // namespace installer
