// The whole road, as a user takes it: Locate, choose the demo game, the
// package opens in the platform's installer (found by Launch Services, no
// opener set), whose window the user goes through and which updates the
// game; Locate again finds it up to date.
#include <algorithm>

#include "Digest.h"
#include "LocateFixture.h"
#include "support/Orphans.h"

namespace locate {
namespace {

bool Has(const std::vector<std::string>& lines, const std::string& line) {
  return std::find(lines.begin(), lines.end(), line) != lines.end();
}

TEST_F(LocateTest, TheWholeRoadUpdatesTheGameAndLocateThenFindsItUpToDate) {
  const fs::path demo = UPDATE_BUILD_DIR "/demo";
  fs::path game = mApplications / "Velmara/Velmara.app";
  fs::create_directories(game.parent_path());
  fs::copy(demo / "Velmara-1.0.5/Velmara.app", game, fs::copy_options::recursive);
  fs::path data = mScratch / "data";
  // One receipt for each package and destination, named for both.
  Sha256 place;
  place.Update(game.c_str(), game.string().size());
  fs::path receipt = data / "Installer/Receipts" /
                     ("com.velmara.update.pkg-" + place.Finish().substr(0, 16) + ".plist");
  std::map<std::string, std::string> settings = {{"XDG_DATA_HOME", data.string()},
                                                 {"HOME", (mScratch / "home").string()}};
  // The installer's own script and transcript, named by the opener step.
  fs::path script = mScratch / "installer.script", transcript = mScratch / "installer.transcript";
  support::WriteFile(script,
                     "press 'cont'\nlook\npress 'agre'\nlook\npress 'inst'\nlook\npress 'done'\n");

  // The scripted updater's run ends once the installer it opened has; the
  // removal of the old copy that the installer leaves running is waited for.
  support::AdoptOrphans();
  auto first = Locate("opener real " + script.string() + " " + transcript.string() +
                          "\npress 'ok  '\nchoose " + game.string() + "\n",
                      settings);
  support::WaitForOrphans(INSTALLER_BUNDLE "/Contents/MacOS/Installer");
  EXPECT_EQ(first.exitStatus, 0) << first.Text();
  EXPECT_TRUE(first.Starting("alert").empty()) << first.Text();
  EXPECT_TRUE(
      first.Has("open \"" + std::string(UPDATE_BUNDLE) + "/Contents/Resources/Update (US).pkg\""))
      << first.Text();

  std::vector<std::string> installer = support::Lines(support::ReadFile(transcript));
  std::string shown;
  for (const std::string& line : installer) shown += line + "\n";
  for (const std::string& line :
       {std::string("window \"Install Update (US)\" shown"),
        std::string("  text 'head' \"Licence\""),
        std::string("look window \"Install Update (US)\" focus \"Agree\""),
        "  text 'dtxt' \"The update will be applied to:\\n" + game.string() + "\"",
        std::string(
            "  text 'dver' \"The game is at version 1.0.5; the update brings version 1.0.6.\""),
        std::string("  text 'file' \"Contents/Resources/GameData/World.dat\""),
        "  text 'swht' \"" + game.string() + " is now at version 1.0.6.\"",
        std::string("look window \"Install Update (US)\" focus \"Close\""), std::string("exit 0")})
    EXPECT_TRUE(Has(installer, line)) << line << "\n" << shown;

  ASSERT_TRUE(fs::exists(receipt)) << "the installer did not finish";
  EXPECT_FALSE(fs::exists(game.parent_path() / ".Velmara.app.installing"));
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
