// The installed programs find each other where they were installed, under
// any prefix and moved elsewhere after the install, and never in the build
// tree: nothing installed names it.
#include "install/Installed.h"

namespace install_test {
namespace {

TEST(InstalledPrograms, TheUpdaterMovedElsewhereOpensTheInstallerInstalledBesideIt) {
  ScratchDir scratch;
  std::string why;
  ASSERT_TRUE(InstallBuild(scratch / "first", &why)) << why;
  fs::path prefix = scratch / "moved";
  // Renaming leaves no folder at the path cmake was given, so anything installed that still relies
  // on that path fails in the checks below.
  fs::rename(scratch / "first", prefix);

  EXPECT_EQ(FilesHolding(prefix, UPDATE_BUILD_DIR), std::vector<fs::path>{});
  // Each program once.
  fs::path updater = prefix / "lib/velmara/Update.app/Contents/MacOS/Update";
  fs::path installer = prefix / "lib/velmara/Installer.app/Contents/MacOS/Installer";
  EXPECT_EQ(FilesEndingWith(prefix, "/Contents/MacOS/Update"), std::vector<fs::path>{updater});
  EXPECT_EQ(FilesEndingWith(prefix, "/Contents/MacOS/Installer"), std::vector<fs::path>{installer});

  // canonical follows links and throws on a dangling one, so a link holding the old absolute path
  // would fail here.
  EXPECT_EQ(fs::canonical(prefix / "bin/velmara-installer"), installer);

  fs::path game;
  // Started as a user starts it, by its launcher.
  support::Run run = UpdateTheDemoGame(prefix / "bin/velmara-update", scratch, &game);
  EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_TRUE(run.Starting("alert").empty()) << run.Text();
  // The list is sorted, so Installer.app comes before Update.app whichever ran first. Comparing
  // the whole list also catches a second start or a bundle program from another place. The
  // launcher is absent because it lies in bin, not in a MacOS folder.
  EXPECT_EQ(ProgramsThatRan(scratch / "traces"),
            (std::vector<std::string>{installer.string(), updater.string()}));
  EXPECT_EQ(ReadFile(game / "Contents/Info.plist"),
            ReadFile(UPDATE_BUILD_DIR "/demo/Update-1.0.6/Contents/Info.plist"));
}

TEST(InstalledPrograms, TheUpdatersLauncherAnswersHelpAndVersionAndNothingElse) {
  ScratchDir scratch;
  std::string why;
  ASSERT_TRUE(InstallBuild(scratch / "prefix", &why)) << why;
  std::string launcher = (scratch / "prefix/bin/velmara-update").string();
  const std::string usage = "Usage: velmara-update [--help | --version]\n";
  // An empty out or err means that stream must stay silent; other values need only match its
  // beginning, so the help text may go on after the line given here.
  struct Case {
    std::string argument;
    int status;
    std::string out, err;  // the start of each
  } cases[] = {
      {"--help", 0, usage + "\nVelmara Update applies the Velmara 1.0.6 update", ""},
      {"-h", 0, usage, ""},
      {"--version", 0, "velmara-update 1.0.6\n", ""},
      {"--verbose", 2, "", "velmara-update: unknown argument: --verbose\n" + usage},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.argument);
    Output run = RunProgram({launcher, test.argument});
    EXPECT_EQ(run.status, test.status);
    EXPECT_EQ(run.out.substr(0, test.out.size()), test.out);
    EXPECT_EQ(run.err.substr(0, test.err.size()), test.err);
    // The prefix checks above pass for any output when the expected text is empty, since substr(0,
    // 0) is empty too. These two catch that: --version writing to standard error, or --verbose to
    // standard output, fails here.
    EXPECT_EQ(run.out.empty(), test.out.empty()) << run.out;
    EXPECT_EQ(run.err.empty(), test.err.empty()) << run.err;
  }
}

}  // namespace
}  // namespace install_test
