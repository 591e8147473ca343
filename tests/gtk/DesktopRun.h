// Runs the built Update.app with the desktop front end on a virtual X server
// of its own, driven by the backend's test hooks, and reads back what the
// widgets showed.
#pragma once

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "support/RunningGame.h"
#include "support/Updater.h"
#include "support/Waiting.h"

namespace gtk_test {

using namespace support;

// Where `name` is found on PATH, or empty.
inline std::string FindProgram(const std::string& name) {
  const char* path = std::getenv("PATH");
  std::string folders = path ? path : "/usr/bin:/bin";
  size_t at = 0;
  while (at <= folders.size()) {
    size_t colon = folders.find(':', at);
    std::string folder = folders.substr(at, colon == std::string::npos ? colon : colon - at);
    fs::path candidate = fs::path(folder) / name;
    if (!folder.empty() && access(candidate.c_str(), X_OK) == 0) return candidate.string();
    if (colon == std::string::npos) break;
    at = colon + 1;
  }
  return "";
}

// An Xvfb of this test's own. It picks a free display number itself
// (-displayfd), so tests running side by side never meet.
class VirtualDisplay {
 public:
  bool Start(std::string* why) {
    std::string program = FindProgram("Xvfb");
    if (program.empty()) {
      *why = "Xvfb is not installed";
      return false;
    }
    // Only the end the server writes to is passed on to it.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0 || fcntl(fds[1], F_SETFD, 0) != 0) {
      *why = "no pipe";
      return false;
    }
    Command command;
    command.program = program;
    command.arguments = {
        "-displayfd", std::to_string(fds[1]), "-screen", "0", "1280x1024x24", "-nolisten", "tcp",
        "-noreset"};
    command.output = "/dev/null";
    command.errors = "/dev/null";
    bool started = mServer.Start(command, why);
    close(fds[1]);
    if (!started) {
      close(fds[0]);
      return false;
    }
    // The server writes its display number once it accepts clients.
    std::string number;
    struct pollfd written = {fds[0], POLLIN, 0};
    char c;
    while (poll(&written, 1, 30 * 1000) > 0 && read(fds[0], &c, 1) == 1 && c != '\n') number += c;
    close(fds[0]);
    if (number.empty()) {
      *why = "Xvfb did not start";
      return false;
    }
    mDisplay = ":" + number;
    return true;
  }

  // Whatever the server leaves (its lock and socket in /tmp) goes with the
  // test's private world, so it is killed outright: once, asked with SIGTERM,
  // it was seen to take minutes to end.
  ~VirtualDisplay() {
    mServer.Signal(SIGKILL);
    mServer.Wait();
  }

  const std::string& Name() const { return mDisplay; }

 private:
  Process mServer;
  std::string mDisplay;
};

struct DesktopResult {
  int exitStatus = -1;
  std::vector<std::string> lines;  // what the test hooks wrote
  std::string stderrText;

  std::string Text() const {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
  }
  // The lines of the n-th dump of a window with this title (first is 0).
  std::vector<std::string> Window(const std::string& heading, int nth = 0) const {
    std::vector<std::string> found;
    for (size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] != heading || nth-- != 0) continue;
      for (size_t j = i + 1; j < lines.size() && lines[j].rfind("  ", 0) == 0; ++j)
        found.push_back(lines[j]);
      break;
    }
    return found;
  }
  int Count(const std::string& line) const {
    int count = 0;
    for (const std::string& each : lines) count += each == line;
    return count;
  }
};

// The environment of a desktop run on `display` with the test hooks'
// script and output in `scratch`: the environment's TOOLBOX_ and locale
// settings replaced, the home and the desktop's own folders the test's.
inline std::map<std::string, std::string> DesktopEnvironment(const std::string& display,
                                                             const ScratchDir& scratch) {
  std::map<std::string, std::string> environment = BaseEnvironment();
  environment.erase("WAYLAND_DISPLAY");
  environment["DISPLAY"] = display;
  environment["GDK_BACKEND"] = "x11";
  // No session bus is needed: no accessibility bridge, settings in memory.
  environment["NO_AT_BRIDGE"] = "1";
  environment.erase("DBUS_SESSION_BUS_ADDRESS");
  environment["GSETTINGS_BACKEND"] = "memory";
  environment["XDG_CONFIG_HOME"] = (scratch / "config").string();
  environment["XDG_CACHE_HOME"] = (scratch / "cache").string();
  environment["XDG_DATA_HOME"] = (scratch / "data").string();
  environment["LANG"] = "C.UTF-8";
  // The choose dialog's places start at the home folder.
  fs::create_directories(scratch / "home");
  environment["HOME"] = (scratch / "home").string();
  environment["TOOLBOX_BACKEND"] = "gtk";
  environment["TOOLBOX_GTK_TEST_SCRIPT"] = (scratch / "steps").string();
  environment["TOOLBOX_GTK_TEST_OUT"] = (scratch / "shown").string();
  return environment;
}

// Runs the updater of the built bundle on `display` with the steps, with the
// environment's TOOLBOX_ and locale settings replaced by `settings`; or
// another program with its arguments, when `program` names one.
inline DesktopResult RunDesktop(const std::string& display, const ScratchDir& scratch,
                                const std::string& steps,
                                const std::map<std::string, std::string>& settings = {},
                                std::vector<std::string> program = {}) {
  fs::path out = scratch / "shown", errors = scratch / "stderr";
  WriteFile(scratch / "steps", steps);
  fs::remove(out);
  std::map<std::string, std::string> environment = DesktopEnvironment(display, scratch);
  ApplySettings(environment, settings);
  DesktopResult result;
  if (program.empty()) program.push_back(Executable(UPDATE_TEST_BUNDLE).string());
  result.exitStatus = SpawnProgram(program, environment, errors);
  result.lines = Lines(ReadFile(out));
  result.stderrText = ReadFile(errors);
  return result;
}

// Waits until the test hooks, writing into `shown`, have written `line`:
// true once they have; false once they gave up instead (a line "error: …")
// or nothing came within the patience.
inline bool WaitForHooks(const fs::path& shown, const std::string& line,
                         std::chrono::seconds patience = std::chrono::seconds(30)) {
  bool found = false;
  support::WaitUntil(
      [&] {
        for (const std::string& each : Lines(ReadFile(shown))) {
          if (each == line) return found = true;
          if (each.rfind("error: ", 0) == 0) return true;
        }
        return false;
      },
      patience, std::chrono::milliseconds(5));
  return found;
}

// The hand-off in /tmp/KestrelInstaller as the updater writes it for `game`,
// which holds a fresh copy of the demo's game at 1.0.5: the installer's
// start. Only in the test's private world.
inline void HandOffDemoGame(const fs::path& game) {
  const fs::path handOff = "/tmp/KestrelInstaller";
  std::error_code ignored;
  fs::remove_all(game, ignored);
  fs::create_directories(game.parent_path());
  fs::copy(UPDATE_BUILD_DIR "/demo/Velmara-1.0.5/Velmara.app", game, fs::copy_options::recursive);
  fs::remove_all(handOff, ignored);
  WriteFile(handOff / "_AppName.txt", "Velmara.app\n");
  WriteFile(handOff / "_AppPath.txt", game.parent_path().string() + "/\n");
  WriteFile(handOff / "_AppParent.txt", game.parent_path().parent_path().string() + "/\n");
  WriteFile(handOff / "_AppInPackage.txt", "Velmara.app\n");
  WriteFile(handOff / "_GameDataName.txt", "GameData\n");
}

// The game `game` running until the test quits it, with a program of its
// own that starts nothing while it runs (the demo's starts a sleep each
// second, for a moment a copy of the game), so that nothing like the game
// runs once it has quit.
inline std::unique_ptr<support::RunningGame> RunTheGame(const fs::path& game) {
  WriteFile(game / "Contents/MacOS/Velmara", "#!/bin/sh\nread line\n");
  return std::make_unique<support::RunningGame>(game);
}

// A test of the desktop front end: an Xvfb of its own, and a scratch folder
// with an Applications folder and an opener that writes down what it is
// asked to open (into "opened").
class DesktopTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(std::string(UPDATE_BUNDLE) + "/Contents/PlugIns/libgtkbackend.so"))
      GTEST_SKIP() << "the desktop front end was not built (no GTK 3)";
    std::string why;
    if (!mDisplay.Start(&why)) GTEST_SKIP() << why;
    WriteFile(mScratch / "opener",
              "#!/bin/sh\nprintf '%s' \"$1\" > '" + (mScratch / "opened").string() + "'\n");
    fs::permissions(mScratch / "opener", fs::perms::owner_all);
    fs::create_directories(mScratch / "Applications");
  }

  DesktopResult Run(const std::string& steps, std::map<std::string, std::string> settings = {}) {
    settings.emplace("TOOLBOX_APPLICATIONS", (mScratch / "Applications").string());
    settings.emplace("TOOLBOX_OPEN", (mScratch / "opener").string());
    return RunDesktop(mDisplay.Name(), mScratch, steps, settings);
  }

  // What the opener, started detached, was asked to open.
  std::string Opened() const { return WaitForContent(mScratch / "opened"); }

  VirtualDisplay mDisplay;
  ScratchDir mScratch;
};

}  // namespace gtk_test
