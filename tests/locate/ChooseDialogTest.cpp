// The choose dialog: where it starts, what its filter shows, what a choice
// becomes.
#include <sys/mount.h>

#include "LocateFixture.h"

namespace locate {
namespace {

TEST_F(LocateTest, StartsInTheFolderOfTheGameLaunchServicesKnows) {
  fs::path game = Game();
  auto run = Locate("press 'ok  '\ncancel\ncommand 'quit'\n");
  EXPECT_TRUE(
      run.Has("choose folder " + Quote(game.parent_path().string()) +
              " message \"Choose your copy of Velmara.\" single packages-as-items selected " +
              Quote(game.parent_path().string())))
      << run.Text();
  EXPECT_TRUE(run.Has("  item \"Velmara.app\" package"));
}

TEST_F(LocateTest, StartsInTheApplicationsFolderWhenTheGameIsUnknown) {
  fs::create_directories(mApplications / "Utilities");
  auto run = Locate("press 'ok  '\ncancel\ncommand 'quit'\n");
  EXPECT_FALSE(run.Starting("choose folder " + Quote(mApplications.string())).empty())
      << run.Text();
  EXPECT_TRUE(run.Has("  item \"Utilities\" folder"));
}

TEST_F(LocateTest, NeitherStartFolderWorks) {
  auto run =
      Locate("press 'ok  '\nalert 1\n", {{"TOOLBOX_APPLICATIONS", (mScratch / "none").string()}});
  EXPECT_TRUE(run.Starting("choose folder").empty()) << "the dialog is never shown";
  EXPECT_TRUE(run.Has(ProblemAlert(-43))) << run.Text();
  EXPECT_TRUE(run.Has("quit"));
}

TEST_F(LocateTest, FilterShowsOnlyTheGameAndPlainFolders) {
  fs::path folder = mApplications / "Velmara";
  Game();
  support::GameSpec other;
  other.creator = "Othr";
  support::MakeGame(folder, "Other Game.app", other);
  support::GameSpec plugin;
  plugin.type = "BNDL";
  support::MakeGame(folder, "Mods.bundle", plugin);
  fs::create_directories(folder / "Manuals");
  fs::create_directories(folder / ".cache");
  support::WriteFile(folder / "Read Me.txt", "notes\n");
  support::WriteFile(folder / "Velmara Launcher", "#!/bin/sh\n");
  auto run = Locate("press 'ok  '\ncancel\ncommand 'quit'\n");
  auto items = run.Starting("  item ");
  EXPECT_EQ(items, (std::vector<std::string>{"  item \"Manuals\" folder",
                                             "  item \"Velmara.app\" package"}))
      << run.Text();
}

TEST_F(LocateTest, ChoosingWhatTheFilterHidesIsRefused) {
  fs::path folder = mApplications / "Velmara";
  Game();
  support::WriteFile(folder / "Read Me.txt", "notes\n");
  auto run = Locate("press 'ok  '\nchoose " + (folder / "Read Me.txt").string() + "\n");
  EXPECT_EQ(run.exitStatus, 3);
  EXPECT_NE(run.stderrText.find("does not offer \"Read Me.txt\""), std::string::npos)
      << run.stderrText;
  EXPECT_FALSE(fs::exists(kHandOff));
}

// A choice takes the dialog's own route to its item: each folder on the way
// is opened from the list, a package cannot be opened, ".." goes up to the
// folder the list came from, and only an item the list offers is chosen.
TEST_F(LocateTest, ChoiceTakesTheDialogsRoute) {
  fs::path game = Game();
  fs::create_directories(game.parent_path() / "Manuals");
  support::GameSpec other;
  other.creator = "Othr";
  fs::path package = support::MakeGame(mApplications, "Other.app", other);
  support::MakeGame(package / "Contents");  // a game inside another package
  support::MakeGame(mScratch / "Elsewhere/Games");
  fs::create_directory_symlink(mScratch / "Elsewhere/Games", mApplications / "Link");
  support::MakeGame(mScratch / "Elsewhere");  // where Link/.. leads on disk
  const std::string apps = mApplications.string();
  struct Case {
    std::string choice;
    std::string chosen;  // empty: refused
    const char* why;
  };
  const Case cases[] = {
      {apps + "/Velmara/./Manuals/../Velmara.app", game.string(), ""},
      {apps + "/Link/Velmara.app", apps + "/Link/Velmara.app", ""},
      {apps + "/Other.app/Contents/Velmara.app", "", "cannot open \"Other.app\""},
      {apps + "/Velmara/Velmara.app/Contents", "", "cannot open \"Velmara.app\""},
      {apps + "/Link/../Velmara.app", "", "does not offer \"Velmara.app\""},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.choice);
    RemoveHandOff();
    auto run = Locate("press 'ok  '\nchoose " + Quote(test.choice) + "\n");
    if (test.chosen.empty()) {
      EXPECT_EQ(run.exitStatus, 3) << run.Text();
      EXPECT_NE(run.stderrText.find(test.why), std::string::npos) << run.stderrText;
      EXPECT_FALSE(fs::exists(kHandOff));
    } else {
      EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
      EXPECT_TRUE(run.Has("choose chose " + Quote(test.chosen))) << run.Text();
      EXPECT_EQ(support::ReadFile(kHandOff / "_AppPath.txt"),
                fs::path(test.chosen).parent_path().string() + "/\n");
    }
  }
}

TEST_F(LocateTest, GameOnAReadOnlyVolumeIsHidden) {
  // The game's own folder is a volume of its own, mounted read-only.
  fs::path volume = mApplications / "Velmara";
  fs::create_directories(volume);
  if (mount("tmpfs", volume.c_str(), "tmpfs", 0, "size=1m") != 0)
    GTEST_SKIP() << "cannot mount a file system here";
  support::MakeGame(volume);
  fs::create_directories(volume / "Saves");
  bool remounted = mount(nullptr, volume.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) == 0;
  auto run = Locate("press 'ok  '\ncancel\ncommand 'quit'\n");
  auto failing = Locate("fail FSGetVolumeInfo -35\npress 'ok  '\ncancel\ncommand 'quit'\n");
  umount2(volume.c_str(), MNT_DETACH);
  ASSERT_TRUE(remounted);
  // Launch Services still knows the game: the dialog opens in its folder.
  EXPECT_FALSE(run.Starting("choose folder " + Quote(volume.string())).empty()) << run.Text();
  // Everything on a volume locked by software is hidden, folders too.
  EXPECT_TRUE(run.Starting("  item ").empty()) << run.Text();
  // A volume test that fails leaves the decision to the other tests.
  EXPECT_EQ(failing.Starting("  item "),
            (std::vector<std::string>{"  item \"Saves\" folder", "  item \"Velmara.app\" package"}))
      << failing.Text();
}

TEST_F(LocateTest, MessageWithoutItsKeyUsesTheKey) {
  support::ScratchDir copy;
  fs::path bundle = support::CopyBundle(copy);
  fs::path table = bundle / "Contents/Resources/English.lproj/Localizable.strings";
  std::string text = support::ReadFile(table);
  text.erase(text.find("\"LocateAppMsg\""));
  support::WriteFile(table, text);
  Game();
  auto run = Locate("press 'ok  '\ncancel\ncommand 'quit'\n", {}, bundle);
  EXPECT_FALSE(run.Starting("choose folder").empty());
  EXPECT_NE(run.Starting("choose folder")[0].find(" message \"LocateAppMsg\" "), std::string::npos)
      << run.Text();
}

TEST_F(LocateTest, PathLengthLimit) {
  // Nested folders that make the game's path exactly 2047 and 2048 bytes.
  for (size_t length : {2047u, 2048u}) {
    SCOPED_TRACE(length);
    RemoveHandOff();
    fs::path base = mScratch / std::to_string(length);
    std::string tail = "/Velmara.app";
    size_t room = length - base.string().size() - tail.size();
    fs::path folder = base;
    while (room > 0) {
      // Each step adds "/" and a name; never leave a single byte over.
      size_t part = room <= 201 ? room - 1 : (room == 202 ? 199 : 200);
      folder /= std::string(part, 'd');
      room -= part + 1;
    }
    fs::path game = support::MakeGame(folder);
    ASSERT_EQ(game.string().size(), length);
    auto run = Locate("press 'ok  '\nchoose " + game.string() + "\n" +
                      (length == 2047 ? "" : "alert 1\n"));
    if (length == 2047) {
      EXPECT_FALSE(run.Starting("open ").empty()) << run.Text();
      EXPECT_EQ(support::ReadFile(kHandOff / "_AppPath.txt"), folder.string() + "/\n");
    } else {
      EXPECT_TRUE(run.Has(ProblemAlert(1))) << run.Text();
      EXPECT_FALSE(fs::exists(kHandOff));
    }
  }
}

TEST_F(LocateTest, NamesThatCannotTravelAsOneLine) {
  struct Case {
    const char* folder;
    const char* listed;
  };
  const Case cases[] = {{"Line\nBreak", "\"Line\\nBreak\""},
                        {"Carriage\rReturn", "\"Carriage\\rReturn\""},
                        {"Not UTF-8 \xFF", "\"Not UTF-8 \\xFF\""}};
  for (const Case& test : cases) {
    SCOPED_TRACE(test.listed);
    RemoveHandOff();
    // Three levels down, where Launch Services does not look: the dialog
    // opens in the Applications folder and lists the odd name.
    fs::path folder = mApplications / test.folder;
    fs::path game = support::MakeGame(folder / "Games");
    std::string quoted = "\"";
    for (char c : game.string()) {
      if (c == '\n')
        quoted += "\\n";
      else if (c == '\r')
        quoted += "\\r";
      else if (static_cast<unsigned char>(c) == 0xFF)
        quoted += "\\xFF";
      else
        quoted += c;
    }
    quoted += "\"";
    auto run = Locate("press 'ok  '\nchoose " + quoted + "\nalert 1\n");
    EXPECT_TRUE(run.Has("  item " + std::string(test.listed) + " folder")) << run.Text();
    EXPECT_TRUE(run.Has(ProblemAlert(1))) << run.Text();
    EXPECT_FALSE(fs::exists(kHandOff)) << "nothing is written";
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace locate
