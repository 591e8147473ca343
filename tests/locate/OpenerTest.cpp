// What opens the installer package decides the outcome: an opener command
// that fails (xdg-open with nothing for the package, say) ends in the
// "Problem" alert as any platform failure does, while a program of the
// platform that the opener starts has opened it, whatever it ends with.
#include <sys/stat.h>
#include <unistd.h>

#include "LocateFixture.h"

namespace locate {
namespace {

fs::path Script(const fs::path& path, const std::string& body) {
  support::WriteFile(path, "#!/bin/sh\n" + body);
  fs::permissions(path, fs::perms::owner_all);
  return path;
}

TEST_F(LocateTest, AnOpenerThatFailsEndsInTheProblemAlert) {
  fs::path game = Game();
  fs::path bin = mScratch / "bin";
  // The updater alone, with no installer beside it: xdg-open is what is left.
  fs::path lone = support::CopyBundle(mScratch);
  const std::string failing = "echo 'xdg-open: no method available' >&2; exit 3\n";
  Script(bin / "xdg-open", failing);
  std::string path = bin.string() + ":" + std::getenv("PATH");
  struct Case {
    const char* what;
    fs::path bundle;
    std::map<std::string, std::string> settings;
  } cases[] = {
      {"TOOLBOX_OPEN exits 3",
       UPDATE_BUNDLE,
       {{"TOOLBOX_OPEN", Script(mScratch / "opener", failing).string()}}},
      {"xdg-open exits 3", lone, {{"PATH", path}}},
      {"the opener cannot be started",
       UPDATE_BUNDLE,
       {{"TOOLBOX_OPEN", (mScratch / "no such opener").string()}}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    auto run = Locate("opener real\npress 'ok  '\nchoose " + game.string() + "\nalert 1\n",
                      test.settings, test.bundle);
    EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_TRUE(run.Has(ProblemAlert(-10814))) << run.Text();
    EXPECT_TRUE(run.Has("quit")) << run.Text();
  }
}

TEST_F(LocateTest, ThePlatformsInstallerStartedByAnOpenerHasOpenedThePackage) {
  // The opener runs the installer in the foreground and ends with it; the
  // installer, its script run out at its first pane, ends with status 3.
  fs::path game = Game();
  fs::path opener =
      Script(mScratch / "opener",
             "\"" + support::BuiltProgram("Installer.app").string() + "\" \"$@\"\nexit $?\n");
  fs::path none = mScratch / "installer.script";
  support::WriteFile(none, "");
  auto run =
      Locate("opener real " + none.string() + "\npress 'ok  '\nchoose " + game.string() + "\n",
             {{"TOOLBOX_OPEN", opener.string()}});
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_TRUE(run.Starting("alert").empty()) << run.Text();
  EXPECT_TRUE(run.Has("quit")) << run.Text();
}

TEST_F(LocateTest, AProgramWhoseOpenerNoLongerListensStartsAllTheSame) {
  // Started by what an opener left running, after the opening program
  // stopped listening: the word that it runs goes nowhere, and it runs on.
  int ends[2];
  ASSERT_EQ(pipe(ends), 0);
  close(ends[0]);
  auto run = Locate("command 'quit'\n", {{"TOOLBOX_LAUNCHED_FD", std::to_string(ends[1])}});
  close(ends[1]);
  EXPECT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_TRUE(run.Has("quit")) << run.Text();
}

}  // namespace
}  // namespace locate
