// In the statically linked build the C++ runtime lives in the program
// itself: a run loads no shared libstdc++ or libgcc, and the front-end
// modules, which link none, take every C++ symbol they call from the program.
#include <gtest/gtest.h>

#include <vector>

#include "support/Updater.h"

namespace {

[[maybe_unused]] bool LoadsSharedCxxRuntime(const std::string& loaderLog) {
  return loaderLog.find("libstdc++.so") != std::string::npos ||
         loaderLog.find("libgcc_s.so") != std::string::npos;
}

TEST(Runtime, ProgramAndModulesShareTheProgramsCxxRuntime) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "a sanitizer build keeps the shared runtime the sanitizers expect";
#elif !defined(UPDATE_STATIC_RUNTIME)
  GTEST_SKIP() << "this build links the system's shared C++ runtime (UPDATE_STATIC_LINK is off)";
#else
  // Each module is loaded, every symbol resolved at once, and cannot start
  // without a display or a terminal, so the run goes on headless; the loader
  // lists every library it loads. The desktop tests' copy of the bundle has
  // a module with more in it. What the build made must all be there.
  std::vector<fs::path> bundles = {UPDATE_BUNDLE};
  std::vector<const char*> modules = {"libterminalbackend.so"};
#ifdef UPDATE_DESKTOP_BUILT
  bundles.push_back(fs::path(UPDATE_BUILD_DIR) / "testing/Update.app");
  modules.push_back("libgtkbackend.so");
#endif
  for (const fs::path& bundle : bundles) {
    SCOPED_TRACE(bundle);
    ASSERT_TRUE(fs::exists(bundle));
    support::Run run = support::RunUpdater(bundle, "command 'quit'\n",
                                           {{"TOOLBOX_BACKEND", "gtk;terminal;headless"},
                                            {"DISPLAY", ""},
                                            {"WAYLAND_DISPLAY", ""},
                                            {"LD_DEBUG", "libs"}});
    ASSERT_EQ(run.exitStatus, 0) << run.stderrText;
    EXPECT_TRUE(run.Has("quit")) << run.Text();
    for (const char* module : modules) {
      fs::path path = bundle / "Contents/PlugIns" / module;
      ASSERT_TRUE(fs::exists(path)) << path;
      EXPECT_NE(run.stderrText.find("calling init: " + path.string()), std::string::npos)
          << module << " was not loaded:\n"
          << run.stderrText;
    }
    EXPECT_FALSE(LoadsSharedCxxRuntime(run.stderrText)) << run.stderrText;
  }
#endif
}

}  // namespace
