// A game's program running in the test's world, for the refusals and
// checks that look for it in the process list.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>

#include "support/Updater.h"

namespace support {

// The game's program running, as the process list sees it, until it quits:
// its shell waits on a pipe of ours, so that it starts no other process that
// would be a copy of the game for a moment.
class RunningGame {
 public:
  explicit RunningGame(const fs::path& game) {
    std::string program = (game / "Contents/MacOS/Velmara").string();
    std::string shell = "/bin/sh";
    char* argv[] = {shell.data(), program.data(), nullptr};
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    mInput = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn(&mPid, shell.c_str(), &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline &&
           support::ReadFile("/proc/" + std::to_string(mPid) + "/cmdline").find("MacOS") ==
               std::string::npos) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~RunningGame() { Quit(); }
  RunningGame(const RunningGame&) = delete;
  RunningGame& operator=(const RunningGame&) = delete;

  // Gone from the process list once this returns.
  void Quit() {
    if (mPid > 0) {
      kill(mPid, SIGKILL);
      waitpid(mPid, nullptr, 0);
      mPid = 0;
    }
    if (mInput >= 0) close(mInput);
    mInput = -1;
  }

 private:
  pid_t mPid = 0;
  int mInput = -1;  // the write end of the game's input
};

}  // namespace support
