// The whole road, as a user takes it: Locate, choose the demo game, the
// package opens in the platform's installer (found by Launch Services, no
// opener set), which updates the game; Locate again finds it up to date.
#include <thread>

#include "LocateFixture.h"

namespace locate {
namespace {

TEST_F(LocateTest, TheWholeRoadUpdatesTheGameAndLocateThenFindsItUpToDate) {
  const fs::path demo = UPDATE_BUILD_DIR "/demo";
  fs::path game = mApplications / "Velmara/Velmara.app";
  fs::create_directories(game.parent_path());
  fs::copy(demo / "Velmara-1.0.5/Velmara.app", game, fs::copy_options::recursive);
  fs::path data = mScratch / "data";
  fs::path receipt = data / "Installer/Receipts/com.velmara.update.pkg.plist";
  std::map<std::string, std::string> settings = {{"XDG_DATA_HOME", data.string()},
                                                 {"HOME", (mScratch / "home").string()}};

  auto first = Locate("opener real\npress 'ok  '\nchoose " + game.string() + "\n", settings);
  EXPECT_EQ(first.exitStatus, 0) << first.Text();
  EXPECT_TRUE(first.Starting("alert").empty()) << first.Text();

  // The installer runs on its own once the updater has quit: its receipt,
  // and the old copy gone, say that it is done.
  fs::path work = game.parent_path() / ".Velmara.app.installing";
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(2);
  while (!(fs::exists(receipt) && !fs::exists(work)) && std::chrono::steady_clock::now() < giveUp) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(receipt)) << "the installer did not finish";
  EXPECT_EQ(support::ReadFile(game / "Contents/Info.plist"),
            support::ReadFile(demo / "Update-1.0.6/Contents/Info.plist"));
  EXPECT_EQ(
      support::ReadFile(game / "Contents/Resources/GameData/Levels/Level07.dat"),
      support::ReadFile(demo / "Update-1.0.6/Contents/Resources/GameData/Levels/Level07.dat"));
  EXPECT_FALSE(fs::exists(game / "Contents/Resources/GameData/Intro.mov"));

  auto again = Locate("press 'ok  '\nchoose " + game.string() + "\nalert 1\n", settings);
  EXPECT_TRUE(
      again.Has("alert note \"This copy of the game is already up to date.\" buttons "
                "\"OK\"=1 default 1 cancel 0"))
      << again.Text();
  EXPECT_TRUE(again.Starting("open").empty());
}

}  // namespace
}  // namespace locate
