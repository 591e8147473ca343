// The table of key cases for the scripted user, in process: the updater's
// own main runs here with the table's script, and what it shows is read back
// from the look steps of the transcript.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "CFBundleInternal.h"
#include "support/KeyTable.h"
#include "testing/TestPlane.h"
#include "toolbox/Input.h"
#include "toolbox/WindowModel.h"

int UpdaterMain(int argc, char* argv[]);

namespace keytable {
namespace {

class InProcess : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override {
    support::RequirePrivateWorld();  // the hand-off directory is the test's own there
    std::error_code ignored;
    fs::remove_all("/tmp/KestrelInstaller", ignored);
  }
  void TearDown() override {
    testplane::Reset();
    host::BundleSetMainBundleForTesting(nullptr);
    unsetenv("TOOLBOX_APPLICATIONS");
    unsetenv("TOOLBOX_SYSTEM_VERSION");
    std::error_code ignored;
    fs::remove_all("/tmp/KestrelInstaller", ignored);
    EXPECT_EQ(testplane::InstalledHandlers(), 0) << testplane::LiveSummary();
    EXPECT_EQ(testplane::LiveWindows(), 0);
  }

  support::ScratchDir mScratch;
};

TEST_P(InProcess, KeysGiveWhatTheTableSays) {
  const Case& test = GetParam();
  fs::path root = mScratch.Path();
  MakeFixture(root);
  std::vector<Look> looks;
  std::string script = Script(test, root, &looks);
  setenv("TOOLBOX_APPLICATIONS", (root / "Applications").c_str(), 1);
  setenv("HOME", root.c_str(), 1);
  if (test.start == Start::kOldSystemWarning) setenv("TOOLBOX_SYSTEM_VERSION", "0x1055", 1);
  host::BundleSetMainBundleForTesting(UPDATE_BUNDLE);
  testplane::StartHeadless(script);
  char name[] = "Update";
  char* argv[] = {name, nullptr};
  EXPECT_EQ(UpdaterMain(1, argv), 0);
  // The windows the run leaves open are closed, so that their objects go too.
  while (WindowRef front = ActiveNonFloatingWindow()) InputCloseWindow(front);

  EXPECT_EQ(testplane::ScriptError(), "") << testplane::TranscriptText();
  const std::vector<std::string>& lines = testplane::TranscriptLines();
  EXPECT_EQ(LookMismatches(looks, lines, root), std::vector<std::string>())
      << testplane::TranscriptText();
  bool opened = std::any_of(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.rfind("open ", 0) == 0; });
  EXPECT_EQ(opened, test.opensInstaller) << testplane::TranscriptText();
}

INSTANTIATE_TEST_SUITE_P(Table, InProcess, ::testing::ValuesIn(Cases()),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace keytable
