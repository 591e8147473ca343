// An install killed (SIGKILL, as kill -9 does) at any point leaves the old
// game or the new one, whole, and the next run finishes or clears what it
// left.
#include "InstallerFixture.h"

namespace installer {
namespace {

// What is left when the install is killed at a point.
enum class Outcome {
  kOld,    // the game was not changed: the next run installs the update
  kBegun,  // the per-file commit had begun: the game still shows its old
           // version, and the next run finishes the commit
  kNew,    // the game was new: the next run finishes
  kDone,   // the install was done: only the removal of its old copy was killed,
           // which the next run finishes
};

enum class Method { kBoth, kExchange, kFiles };

struct Stop {
  const char* point;  // INSTALLER_TEST_STOP_AT
  Method method;      // which way of applying the update passes the point
  Outcome outcome;
};

void PrintTo(const Stop& stop, std::ostream* out) {
  *out << stop.point;
}

class InterruptTest : public InstallerTest, public ::testing::WithParamInterface<Stop> {
 protected:
  // No pending receipt, no work folder: nothing an install leaves behind.
  void ExpectNothingLeft() {
    EXPECT_FALSE(fs::exists(WorkFolder()));
    for (const auto& item : fs::directory_iterator(mData / "Installer/Receipts")) {
      EXPECT_EQ(item.path().extension(), ".plist") << item.path();
    }
    EXPECT_EQ(Snapshot(mApps).count(".Velmara.app.installing"), 0u);
  }
};

TEST_P(InterruptTest, LeavesAWholeGameAndTheNextRunFinishes) {
  const Stop& stop = GetParam();
  if (stop.method == (PerFileCommit() ? Method::kExchange : Method::kFiles)) {
    GTEST_SKIP() << "not passed when the update is applied this way";
  }
  SetUpScene();
  Tree before = Snapshot(Game());
  Tree after = Updated(before);

  Result killed = Install({{"INSTALLER_TEST_STOP_AT", stop.point}});
  switch (stop.outcome) {
    case Outcome::kOld:
    case Outcome::kNew:
      ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.Text();
      EXPECT_EQ(Snapshot(Game()), stop.outcome == Outcome::kNew ? after : before)
          << Describe(Snapshot(Game()));
      break;
    case Outcome::kBegun:
      ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.Text();
      EXPECT_EQ(Snapshot(Game())["Contents/Info.plist"], before["Contents/Info.plist"]);
      break;
    case Outcome::kDone:
      EXPECT_EQ(killed.exitStatus, 0) << killed.Text();
      EXPECT_NE(killed.out.find("The update was installed: "), std::string::npos) << killed.out;
      EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
      EXPECT_TRUE(fs::exists(WorkFolder() / "journal")) << "the removal is not left to do";
      break;
  }

  Result next = Install();
  if (stop.outcome == Outcome::kDone) {
    EXPECT_EQ(next.exitStatus, 1) << next.Text();
    EXPECT_NE(next.err.find(" is already at version 1.0.6."), std::string::npos) << next.Text();
  } else {
    EXPECT_EQ(next.exitStatus, 0) << next.Text();
    EXPECT_NE(
        next.out.find(stop.outcome == Outcome::kOld ? "The update was installed: "
                                                    : "An interrupted install was finished: "),
        std::string::npos)
        << next.out;
  }
  EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
  EXPECT_TRUE(fs::exists(Receipt()));
  ExpectNothingLeft();
}

// The default package's per-file commit makes 18 changes, the bundle's
// Info.plist the last but one.
const Stop kStops[] = {
    {"work-folder-made", Method::kBoth, Outcome::kOld},
    {"journal-written", Method::kBoth, Outcome::kOld},
    {"linked", Method::kBoth, Outcome::kOld},
    {"entry-written:1", Method::kBoth, Outcome::kOld},
    {"entry-written:5", Method::kBoth, Outcome::kOld},
    {"entry-written:9", Method::kBoth, Outcome::kOld},
    {"written", Method::kBoth, Outcome::kOld},
    {"verified", Method::kBoth, Outcome::kOld},
    {"receipt-prepared", Method::kBoth, Outcome::kOld},
    {"synced", Method::kBoth, Outcome::kOld},
    {"exchanged", Method::kExchange, Outcome::kNew},
    {"committed", Method::kFiles, Outcome::kBegun},
    {"moved:1", Method::kFiles, Outcome::kBegun},
    {"moved:8", Method::kFiles, Outcome::kBegun},
    {"moved:16", Method::kFiles, Outcome::kBegun},
    {"applied", Method::kFiles, Outcome::kNew},
    {"receipt-written", Method::kBoth, Outcome::kNew},
    {"removing", Method::kBoth, Outcome::kDone},
    {"old-copy-removed", Method::kBoth, Outcome::kDone},
};

INSTANTIATE_TEST_SUITE_P(Installer, InterruptTest, ::testing::ValuesIn(kStops),
                         [](const auto& info) {
                           std::string name = info.param.point;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

// Where an install is killed once the game has begun to change.
const char* GameChangedPoint() {
  return PerFileCommit() ? "moved:8" : "exchanged";
}

TEST_F(InterruptTest, ARecoveryThatIsItselfInterruptedIsTakenUpAgain) {
  SetUpScene();
  Tree before = Snapshot(Game());
  Tree after = Updated(before);
  ASSERT_EQ(Install({{"INSTALLER_TEST_STOP_AT", GameChangedPoint()}}).exitStatus, 128 + SIGKILL);
  // In the middle of the commit's roll-forward, or just after the exchange's.
  ASSERT_EQ(
      Install({{"INSTALLER_TEST_STOP_AT", PerFileCommit() ? "moved:3" : "recovering"}}).exitStatus,
      128 + SIGKILL);
  // Half changed in place, the game still shows its old version.
  if (PerFileCommit()) {
    EXPECT_EQ(Snapshot(Game())["Contents/Info.plist"], before["Contents/Info.plist"]);
  } else {
    EXPECT_EQ(Snapshot(Game()), after);
  }
  Result next = Install();
  EXPECT_EQ(next.exitStatus, 0) << next.Text();
  EXPECT_EQ(Snapshot(Game()), after);
  ExpectNothingLeft();
}

// A receipt that cannot be put in place once the game is replaced (its name
// taken by a folder), at the end of an install or in the recovery of one
// killed after the exchange: the new game stays, the install is told as done
// with a note, and the next run puts the receipt in place.
TEST_F(InterruptTest, AReceiptThatCannotBeWrittenAfterTheExchangeIsWrittenByTheNextRun) {
  struct Case {
    const char* stop;  // where a first run is killed, if anywhere
    std::string done;
  } cases[] = {{"", "The update was installed: "},
               {GameChangedPoint(), "An interrupted install was finished: "}};
  for (const Case& each : cases) {
    SCOPED_TRACE(each.stop);
    fs::remove_all(mScratch / "Applications");
    fs::remove_all(mData);
    SetUpScene();
    Tree after = Updated(Snapshot(Game()));
    if (*each.stop != '\0') {
      ASSERT_EQ(Install({{"INSTALLER_TEST_STOP_AT", each.stop}}).exitStatus, 128 + SIGKILL);
    }
    support::WriteFile(Receipt() / "in the way", "");
    Result run = Install();
    EXPECT_EQ(run.exitStatus, 0) << run.Text();
    EXPECT_NE(run.out.find(each.done + Game().string() + " is now at version 1.0.6.\n"),
              std::string::npos)
        << run.Text();
    EXPECT_EQ(run.err, "Note: the receipt " + Receipt().string() +
                           " could not be written (Is a directory); the next run of the update "
                           "writes it.\n");
    EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));

    fs::remove_all(Receipt());
    Result next = Install();
    EXPECT_EQ(next.exitStatus, 0) << next.Text();
    EXPECT_NE(next.out.find("An interrupted install was finished: "), std::string::npos)
        << next.Text();
    EXPECT_TRUE(fs::is_regular_file(Receipt()));
    EXPECT_EQ(Snapshot(Game()), after);
    ExpectNothingLeft();
  }
}

// The installer users get has no test stops: the setting means nothing to it.
TEST_F(InterruptTest, TheShippedInstallerHasNoTestStops) {
  SetUpScene();
  Tree after = Updated(Snapshot(Game()));
  Result run =
      RunProgram({kShippedProgram, "-pkg", mPackage.string()},
                 Environment({{"INSTALLER_TEST_STOP_AT", "work-folder-made"}}), mScratch.Path());
  EXPECT_EQ(run.exitStatus, 0) << run.Text();
  EXPECT_EQ(Snapshot(Game()), after);
  EXPECT_EQ(support::ReadFile(kShippedProgram).find("INSTALLER_TEST_STOP_AT"), std::string::npos);
}

// The demo's own update, tens of megabytes, killed in the middle of one of
// its large files.
TEST_F(InterruptTest, KilledInTheMiddleOfALargeFile) {
  const fs::path demo = UPDATE_BUILD_DIR "/demo";
  const fs::path built = UPDATE_BUNDLE "/Contents/Resources/Update (US).pkg/Contents";
  // The demo's package with this test's hand-off folder, and the creator the
  // fixture's games have.
  std::string info = support::ReadFile(built / "Info.plist");
  for (auto [from, to] :
       {std::pair<std::string, std::string>{"/tmp/KestrelInstaller", mHandOff.string()},
        {"<string>Vlmr</string>", "<string>" + kCreator + "</string>"}}) {
    size_t at = info.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    info.replace(at, from.size(), to);
  }
  support::WriteFile(mPackage / "Contents/Info.plist", info);
  fs::copy_file(built / "Archive.pax.gz", mPackage / "Contents/Archive.pax.gz");
  fs::copy_file(built / "Archive.bom", mPackage / "Contents/Archive.bom");
  fs::create_directories(mApps);
  fs::copy(demo / "Velmara-1.0.5/Velmara.app", Game(), fs::copy_options::recursive);
  std::string gameInfo = support::ReadFile(Game() / "Contents/Info.plist");
  gameInfo.replace(gameInfo.find("Vlmr"), 4, kCreator);
  support::WriteFile(Game() / "Contents/Info.plist", gameInfo);
  WriteHandOff(Game());
  Tree before = Snapshot(Game());
  Tree after = before;
  after.erase("Contents/Resources/GameData/Intro.mov");
  for (auto& [path, what] : Snapshot(demo / "Update-1.0.6")) after[path] = what;

  // 64 KiB blocks: the 200th lies well inside the second 12 MiB level.
  Result killed = Install({{"INSTALLER_TEST_STOP_AT", "data-written:200"}});
  ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.Text();
  EXPECT_NE(killed.out.find("Level07.dat\n"), std::string::npos) << killed.out;
  EXPECT_EQ(Snapshot(Game()), before);
  const std::string level = "Contents/Resources/GameData/Levels/Level07.dat";
  ASSERT_TRUE(
      fs::exists(WorkFolder() / (PerFileCommit() ? "new/" + BillIndex(level) : "tree/" + level)));

  Result next = Install();
  EXPECT_EQ(next.exitStatus, 0) << next.Text();
  EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
  ExpectNothingLeft();
}

}  // namespace
}  // namespace installer
