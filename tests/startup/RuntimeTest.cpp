// The C++ runtime lives in the program itself: a run loads no shared
// libstdc++ or libgcc, and a front-end module, which links none, takes every
// C++ symbol it calls from the program.
#include <gtest/gtest.h>

#include "support/Updater.h"

namespace {

[[maybe_unused]] bool LoadsSharedCxxRuntime(const std::string& loaderLog) {
  return loaderLog.find("libstdc++.so") != std::string::npos ||
         loaderLog.find("libgcc_s.so") != std::string::npos;
}

TEST(Runtime, ProgramAndModuleShareTheProgramsCxxRuntime) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build keeps the shared runtime the sanitizers expect";
#else
  // The terminal module is loaded and cannot start without a terminal, so
  // the run goes on headless; the loader lists every library it loads.
  support::Run run = support::RunUpdater(
      "command 'quit'\n", {{"TOOLBOX_BACKEND", "terminal;headless"}, {"LD_DEBUG", "libs"}});
  ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
  EXPECT_TRUE(run.Has("quit")) << run.Text();
  ASSERT_NE(
      run.stderrText.find("calling init: " UPDATE_BUNDLE "/Contents/PlugIns/libterminalbackend.so"),
      std::string::npos)
      << "the module was not loaded:\n"
      << run.stderrText;
  EXPECT_FALSE(LoadsSharedCxxRuntime(run.stderrText)) << run.stderrText;
#endif
}

}  // namespace
