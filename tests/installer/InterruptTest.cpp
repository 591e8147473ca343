// An install killed (SIGKILL, as kill -9 does) at any point leaves the old
// game or the new one, whole, and the next run finishes or clears what it
// left.
#include "InstallerFixture.h"

namespace installer {
namespace {

struct Stop {
  const char* point;  // INSTALLER_TEST_STOP_AT
  bool exchanged;     // whether the game had been replaced by then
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
  SetUpScene();
  Tree before = Snapshot(Game());
  Tree after = Updated(before);

  Result killed = Install({{"INSTALLER_TEST_STOP_AT", GetParam().point}});
  ASSERT_EQ(killed.exitStatus, 128 + SIGKILL) << killed.Text();
  EXPECT_EQ(Snapshot(Game()), GetParam().exchanged ? after : before) << Describe(Snapshot(Game()));

  Result next = Install();
  EXPECT_EQ(next.exitStatus, 0) << next.Text();
  EXPECT_NE(next.out.find(GetParam().exchanged ? "An interrupted install was finished: "
                                               : "The update was installed: "),
            std::string::npos)
      << next.out;
  EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
  EXPECT_TRUE(fs::exists(Receipt()));
  ExpectNothingLeft();
}

const Stop kStops[] = {
    {"work-folder-made", false}, {"journal-written", false}, {"linked", false},
    {"entry-written:1", false},  {"entry-written:5", false}, {"entry-written:9", false},
    {"written", false},          {"verified", false},        {"receipt-prepared", false},
    {"synced", false},           {"exchanged", true},        {"receipt-written", true},
    {"old-copy-removed", true},
};

INSTANTIATE_TEST_SUITE_P(Installer, InterruptTest, ::testing::ValuesIn(kStops),
                         [](const auto& info) {
                           std::string name = info.param.point;
                           for (char& c : name) {
                             if (!isalnum(static_cast<unsigned char>(c))) c = '_';
                           }
                           return name;
                         });

TEST_F(InterruptTest, ARecoveryThatIsItselfInterruptedIsTakenUpAgain) {
  SetUpScene();
  Tree after = Updated(Snapshot(Game()));
  ASSERT_EQ(Install({{"INSTALLER_TEST_STOP_AT", "exchanged"}}).exitStatus, 128 + SIGKILL);
  ASSERT_EQ(Install({{"INSTALLER_TEST_STOP_AT", "recovering"}}).exitStatus, 128 + SIGKILL);
  EXPECT_EQ(Snapshot(Game()), after);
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
               {"exchanged", "An interrupted install was finished: "}};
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
  ASSERT_TRUE(fs::exists(WorkFolder() / "tree/Contents/Resources/GameData/Levels/Level07.dat"));

  Result next = Install();
  EXPECT_EQ(next.exitStatus, 0) << next.Text();
  EXPECT_EQ(Snapshot(Game()), after) << Describe(Snapshot(Game()));
  ExpectNothingLeft();
}

}  // namespace
}  // namespace installer
