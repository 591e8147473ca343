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
#include <vector>

#include "support/Updater.h"
#include "support/Waiting.h"

namespace support {

// The game's program running, as the process list sees it, until it quits:
// its shell waits on a pipe of ours, so that it starts no other process that
// would be a copy of the game for a moment. It is started one of the ways a
// user may start it: its script given to the shell by its path, from its own
// folder by a relative name after an option, or through a link elsewhere;
// or the bundle's program is a real one (a copy of cat, waiting on the pipe).
class RunningGame {
 public:
  enum class Way { kScript, kScriptFromItsFolder, kScriptThroughALink, kProgram };

  explicit RunningGame(const fs::path& game, Way way = Way::kScript) {
    fs::path program = game / "Contents/MacOS/Velmara";
    std::vector<std::string> words = {"/bin/sh", program.string()};
    fs::path folder = fs::current_path();
    if (way == Way::kScriptFromItsFolder) {
      words = {"/bin/sh", "-e", "Velmara"};
      folder = program.parent_path();
    } else if (way == Way::kScriptThroughALink) {
      fs::path link = game.parent_path().parent_path() / "velmara";
      fs::remove(link);
      fs::create_symlink(program, link);
      words = {"/bin/sh", link.string()};
    } else if (way == Way::kProgram) {
      fs::copy_file("/bin/cat", program, fs::copy_options::overwrite_existing);
      words = {program.string()};
    }
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) argv.push_back(word.data());
    argv.push_back(nullptr);
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) return;
    mInput = ends[1];
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    posix_spawn(&mPid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(ends[0]);
    WaitUntil(
        [&] {
          return ReadFile("/proc/" + std::to_string(mPid) + "/cmdline").find(words.back()) !=
                 std::string::npos;
        },
        std::chrono::seconds(10), std::chrono::milliseconds(5));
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
