// A front-end module that does not fit the program (it needs a toolbox call
// the program lacks) fails as it is loaded: the program says so, or goes on
// to the next front end of its list, and never dies later inside the module.
#include <gtest/gtest.h>

#include "support/Updater.h"

namespace {

namespace fs = std::filesystem;

TEST(ModuleLoad, AModuleThatDoesNotFitFailsAsItLoads) {
  support::ScratchDir scratch;
  fs::path bundle = support::CopyBundle(scratch);
  fs::path module = bundle / "Contents/PlugIns/libterminalbackend.so";
  fs::remove(module);
  fs::copy_file(UNFIT_MODULE, module);

  auto alone = support::RunUpdater(bundle, "command 'quit'\n", {{"TOOLBOX_BACKEND", "terminal"}});
  EXPECT_EQ(alone.exitStatus, 2) << alone.stderrText;
  EXPECT_NE(alone.stderrText.find("the terminal backend cannot be loaded"), std::string::npos)
      << alone.stderrText;
  EXPECT_NE(alone.stderrText.find("ToolboxCallThisProgramLacks"), std::string::npos)
      << alone.stderrText;

  auto listed =
      support::RunUpdater(bundle, "command 'quit'\n", {{"TOOLBOX_BACKEND", "terminal;headless"}});
  EXPECT_EQ(listed.exitStatus, 0) << listed.stderrText;
  EXPECT_FALSE(listed.Starting("window").empty()) << listed.Text();
}

}  // namespace
