// The table of key cases on the desktop: the updater on an Xvfb of its own,
// driven by the same script as the headless front end (KeyTable.h's Script),
// the keys sent to its windows as GDK key events, and the look lines the
// test hooks write read back as the headless ones are.
#include <gtest/gtest.h>

#include <map>

#include "gtk/DesktopRun.h"
#include "support/KeyTable.h"
#include "support/WorldProcesses.h"

namespace gtk_test {
namespace {

using namespace keytable;

const std::string kModule = std::string(UPDATE_TEST_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so";
const std::string kUpdater = Executable(UPDATE_TEST_BUNDLE).string();

class DesktopKeys : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    if (!fs::exists(kModule)) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
    std::string why;
    if (!mDisplay.Start(&why)) GTEST_SKIP() << why;
    keytable::MakeFixture(mScratch.Path());
    WriteFile(mScratch / "opener",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + (mScratch / "opened").string() + "'\n");
    fs::permissions(mScratch / "opener", fs::perms::owner_all);
  }

  VirtualDisplay mDisplay;
  ScratchDir mScratch;
};

TEST_P(DesktopKeys, KeysGiveWhatTheTableSays) {
  const Case& test = GetParam();
  const fs::path& root = mScratch.Path();
  std::vector<Look> looks;
  std::string steps = Script(test, root, &looks);
  std::map<std::string, std::string> settings = {
      {"TOOLBOX_APPLICATIONS", (root / "Applications").string()},
      {"TOOLBOX_OPEN", (root / "opener").string()},
      {"HOME", root.string()}};
  if (test.start == keytable::Start::kOldSystemWarning)
    settings["TOOLBOX_SYSTEM_VERSION"] = "0x1055";
  DesktopResult run = RunDesktop(mDisplay.Name(), mScratch, steps, settings);
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(LookMismatches(looks, run.lines, root), std::vector<std::string>()) << run.Text();
  // The opener may outlive the updater: whether it opened the installer is
  // known once neither runs, nor anything the updater started.
  fs::path opener = root / "opener";
  ASSERT_TRUE(support::WaitUntilNoneRuns({kUpdater, opener.string()})) << run.Text();
  EXPECT_EQ(!ReadFile(root / "opened").empty(), test.opensInstaller) << run.Text();
}

// The case's name becomes part of the test's name, so it must be unique in the table and made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Table, DesktopKeys, ::testing::ValuesIn(keytable::Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gtk_test
