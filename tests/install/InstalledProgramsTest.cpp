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
  fs::rename(scratch / "first", prefix);

  EXPECT_EQ(FilesHolding(prefix, UPDATE_BUILD_DIR), std::vector<fs::path>{});
  // Each program once.
  fs::path updater = prefix / "lib/velmara/Update.app/Contents/MacOS/Update";
  fs::path installer = prefix / "lib/velmara/Installer.app/Contents/MacOS/Installer";
  EXPECT_EQ(FilesEndingWith(prefix, "/Contents/MacOS/Update"), std::vector<fs::path>{updater});
  EXPECT_EQ(FilesEndingWith(prefix, "/Contents/MacOS/Installer"), std::vector<fs::path>{installer});

  fs::path game;
  support::Run run = UpdateTheDemoGame(prefix / "lib/velmara/Update.app", scratch, &game);
  EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_TRUE(run.Starting("alert").empty()) << run.Text();
  EXPECT_EQ(ProgramsThatRan(scratch / "traces"),
            (std::vector<std::string>{installer.string(), updater.string()}));
  EXPECT_EQ(ReadFile(game / "Contents/Info.plist"),
            ReadFile(UPDATE_BUILD_DIR "/demo/Update-1.0.6/Contents/Info.plist"));
}

}  // namespace
}  // namespace install_test
