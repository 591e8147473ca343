// Starting the built programs from a test. Every test program is started by
// tests/support/launcher (ctest does it) in a private world: its own /tmp and
// its own process list. What a test starts from here runs in that same world,
// so the test sees the files it writes in /tmp (the hand-off directory at its
// real path) and it sees the processes the test started (a running game).
// A test program that uses these runs none of its tests outside such a world
// (PrivateWorld.h).
#pragma once

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/PrivateWorld.h"

extern char** environ;

namespace support {

namespace fs = std::filesystem;

// This process's environment without the platform's settings (TOOLBOX_*) and
// the locale, so that a test says all of them itself.
inline std::map<std::string, std::string> BaseEnvironment() {
  std::map<std::string, std::string> environment;
  for (char** each = environ; *each != nullptr; ++each) {
    std::string entry = *each;
    size_t equals = entry.find('=');
    if (equals == std::string::npos) continue;
    std::string name = entry.substr(0, equals);
    if (name.rfind("TOOLBOX_", 0) == 0 || name == "LANG" || name == "LANGUAGE" ||
        name.rfind("LC_", 0) == 0)
      continue;
    environment[name] = entry.substr(equals + 1);
  }
  return environment;
}

// Sets each of `settings` in the environment; an empty value unsets one.
inline void ApplySettings(std::map<std::string, std::string>& environment,
                          const std::map<std::string, std::string>& settings) {
  for (auto& [name, value] : settings) {
    if (value.empty()) {
      environment.erase(name);
    } else {
      environment[name] = value;
    }
  }
}

// The executable of a bundle the build made: BuiltProgram("Installer.app") is
// <build>/Installer.app/Contents/MacOS/Installer.
fs::path BuiltProgram(const std::string& bundle);

// What to start: the program (a path, or a name looked up on PATH) with its
// arguments (after argv[0]), the whole environment it gets, and where its
// standard streams go (an empty path leaves the stream the test's own).
// Descriptors the test opened without close-on-exec are passed on as they are.
struct Command {
  fs::path program;
  std::vector<std::string> arguments;
  std::map<std::string, std::string> environment = BaseEnvironment();
  fs::path input = "/dev/null";
  fs::path output;
  fs::path errors;
};

// A program a test started. One that is still running when this goes is
// killed, and every process is waited for.
class Process {
 public:
  Process() = default;
  ~Process();
  Process(const Process&) = delete;
  Process& operator=(const Process&) = delete;

  // False, with why, when it cannot start (or the test has no private world).
  bool Start(const Command& command, std::string* why);
  pid_t Pid() const { return mPid; }
  // Waits for its end, at most `patience`, then kills it. Answers its exit
  // status, 128 + the signal that ended it, or -1 when it was not started.
  int Wait(std::chrono::milliseconds patience = std::chrono::minutes(2));
  void Signal(int signal);

 private:
  pid_t mPid = 0;
  int mPidFd = -1;
  int mStatus = -1;
};

// Runs the command to its end (see Process::Wait); -1 when it cannot start.
int RunToEnd(const Command& command, std::chrono::milliseconds patience = std::chrono::minutes(2));

}  // namespace support
