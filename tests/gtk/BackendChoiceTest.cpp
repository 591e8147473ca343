// The desktop front end is a module loaded only when chosen: a run that does
// not choose it never maps GTK, and a run that cannot open a display says so.
#include <gtest/gtest.h>

#include "gtk/DesktopRun.h"

namespace gtk_test {
namespace {

const std::string kModule = std::string(UPDATE_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so";

bool MapsGtk(const std::string& loaderLog) {
  return loaderLog.find("libgtk-3.so") != std::string::npos ||
         loaderLog.find("libgdk-3.so") != std::string::npos;
}

TEST(DesktopModule, HeadlessRunMapsNoGtk) {
  // The loader lists every library it loads, at start-up and by dlopen.
  support::Run run = RunUpdater("command 'quit'\n",
                                {{"LD_DEBUG", "libs"}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
  ASSERT_TRUE(run.Has("quit")) << run.Text();
  ASSERT_NE(run.stderrText.find("calling init:"), std::string::npos) << "no loader log";
  EXPECT_FALSE(MapsGtk(run.stderrText)) << run.stderrText;
}

TEST(DesktopModule, ShippedModuleCarriesNoTestHooks) {
  if (!fs::exists(kModule)) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
  // The hooks read their script from this setting; only the test copy has them.
  std::string shipped = ReadFile(kModule);
  std::string testing =
      ReadFile(std::string(UPDATE_TEST_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so");
  EXPECT_EQ(shipped.find("TOOLBOX_GTK_TEST_SCRIPT"), std::string::npos);
  EXPECT_NE(testing.find("TOOLBOX_GTK_TEST_SCRIPT"), std::string::npos);
}

TEST(DesktopModule, DesktopIsTheDefaultWhenADisplayOpens) {
  if (!fs::exists(kModule)) GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
  VirtualDisplay display;
  std::string why;
  if (!display.Start(&why)) GTEST_SKIP() << why;
  ScratchDir scratch;
  DesktopResult run = RunDesktop(display.Name(), scratch, "dump\npress 'quit'\n",
                                 {{"TOOLBOX_BACKEND", ""}, {"LD_DEBUG", "libs"}});
  ASSERT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
  EXPECT_EQ(run.Count("window \"Velmara Update\""), 1) << run.Text();
  // The same loader log sees GTK when it is there.
  EXPECT_TRUE(MapsGtk(run.stderrText));
}

struct ChoiceCase {
  const char* name;
  const char* backends;
  int exitStatus;
  const char* stderrText;
};

class BackendList : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(BackendList, WithoutADisplay) {
  support::Run run = RunUpdater(
      "command 'quit'\n",
      {{"TOOLBOX_BACKEND", GetParam().backends}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}});
  EXPECT_EQ(run.exitStatus, GetParam().exitStatus);
  EXPECT_EQ(run.stderrText, GetParam().stderrText);
  EXPECT_EQ(run.Has("quit"), GetParam().exitStatus == 0) << run.Text();
}

INSTANTIATE_TEST_SUITE_P(
    Choices, BackendList,
    ::testing::Values(ChoiceCase{"DesktopAlone", "gtk", 2,
                                 "Update: the gtk backend cannot open a display (neither DISPLAY "
                                 "nor WAYLAND_DISPLAY is set); start it on a desktop, or set "
                                 "TOOLBOX_BACKEND=terminal\n"},
                      ChoiceCase{"ThenHeadless", "gtk;headless", 0, ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace gtk_test
