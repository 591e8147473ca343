// The hand-off when its files cannot be written, end to end: a file-size
// limit or an I/O error ends in the "Problem" alert with 4, the program goes
// on to show it, and every hand-off file, an earlier run's too, is empty.
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>

#include "LocateFixture.h"

namespace locate {
namespace {

const char* const kHandOffFiles[] = {"_AppName.txt", "_AppPath.txt", "_AppParent.txt",
                                     "_AppInPackage.txt", "_GameDataName.txt"};

// A copy of the updater started through a script that sets a file-size
// limit of 0 first, as `ulimit -f 0` in a shell would; the program keeps its
// place in the bundle's Contents/MacOS/.
fs::path BundleWithoutRoomForFiles(const support::ScratchDir& scratch) {
  fs::path bundle = support::CopyBundle(scratch);
  fs::path program = support::Executable(bundle);
  fs::rename(program, program.string() + ".real");
  support::WriteFile(program, "#!/bin/sh\nulimit -f 0\nexec \"$0.real\"\n");
  fs::permissions(program, fs::perms::owner_all);
  return bundle;
}

class FailingWritesTest : public LocateTest {
 protected:
  // Runs Locate with the transcript written into a pipe, which no file-size
  // limit touches, and reads it back.
  support::Run LocateThroughPipe(const std::string& script,
                                 std::map<std::string, std::string> settings,
                                 const fs::path& bundle) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFD, FD_CLOEXEC);
    settings["TOOLBOX_TRANSCRIPT"] = "/dev/fd/" + std::to_string(ends[1]);
    support::Run run = Locate(script, settings, bundle);
    close(ends[1]);
    std::string text;
    char buffer[4096];
    for (ssize_t got; (got = read(ends[0], buffer, sizeof buffer)) > 0;)
      text.append(buffer, static_cast<size_t>(got));
    close(ends[0]);
    run.lines = support::Lines(text);
    ExpectNothingLeftOver(run);
    return run;
  }
};

TEST_F(FailingWritesTest, NothingHalfWritten) {
  support::ScratchDir copy;
  const fs::path limited = BundleWithoutRoomForFiles(copy);
  std::string sanitizer = std::getenv("ASAN_OPTIONS") ? std::getenv("ASAN_OPTIONS") : "";
  auto failingWrites = [&](const char* name) {
    return std::map<std::string, std::string>{
        {"LD_PRELOAD", WRITE_FAULTS_LIBRARY},
        {"WRITE_FAULTS_NAME", name},
        // The preloaded library comes before the sanitizers' runtime.
        {"ASAN_OPTIONS", sanitizer + (sanitizer.empty() ? "" : ":") + "verify_asan_link_order=0"}};
  };
  struct Case {
    const char* what;
    fs::path bundle;
    std::map<std::string, std::string> settings;
  };
  const Case cases[] = {
      {"a file-size limit of 0", limited, {}},
      {"an I/O error on the first file", UPDATE_BUNDLE, failingWrites("_AppName.txt")},
      {"an I/O error on the third file", UPDATE_BUNDLE, failingWrites("_AppParent.txt")},
      {"an I/O error on the last file", UPDATE_BUNDLE, failingWrites("_GameDataName.txt")},
  };
  fs::path game = Game();
  for (const Case& test : cases) {
    SCOPED_TRACE(test.what);
    RemoveHandOff();
    fs::create_directory(kHandOff);
    for (const char* name : kHandOffFiles) support::WriteFile(kHandOff / name, "an earlier run\n");
    auto run = LocateThroughPipe("press 'ok  '\nchoose " + Quote(game.string()) + "\nalert 1\n",
                                 test.settings, test.bundle);
    EXPECT_EQ(run.exitStatus, 0) << run.Text() << run.stderrText;
    EXPECT_TRUE(run.Has(ProblemAlert(4))) << run.Text();
    EXPECT_TRUE(run.Has("quit"));
    EXPECT_TRUE(run.Starting("open ").empty());
    for (const char* name : kHandOffFiles) {
      EXPECT_TRUE(fs::exists(kHandOff / name)) << name;
      EXPECT_EQ(support::ReadFile(kHandOff / name), "") << name;
    }
  }
}

}  // namespace
}  // namespace locate
