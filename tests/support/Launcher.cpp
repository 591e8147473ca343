// Starting programs inside the test's private world.
#include "support/Launcher.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace support {

namespace {

// Linked in with anything of this file: the program needs its world.
const bool kNeedsAWorld = NeedPrivateWorld();

}  // namespace

const std::string& WhyNoPrivateWorld() {
  (void)kNeedsAWorld;
  return PrivateWorldMissing();
}

void RequirePrivateWorld() {
  (void)kNeedsAWorld;
}

fs::path BuiltProgram(const std::string& bundle) {
  return fs::path(UPDATE_BUILD_DIR) / bundle / "Contents/MacOS" / fs::path(bundle).stem();
}

// Does nothing after a Wait, which sets mPid back to 0. Otherwise the killed child is also reaped,
// so it leaves no zombie, and Wait closes the pidfd.
Process::~Process() {
  if (mPid > 0) {
    Signal(SIGKILL);
    Wait();
  }
}

bool Process::Start(const Command& command, std::string* why) {
  if (mPid > 0) {
    *why = "a process is already running";
    return false;
  }
  if (!WhyNoPrivateWorld().empty()) {
    *why = "no private world: " + WhyNoPrivateWorld();
    return false;
  }
  // argv will hold bare pointers into these strings, so the vector must be complete before the
  // first pointer is taken and must outlive the spawn.
  std::vector<std::string> words{command.program.string()};
  words.insert(words.end(), command.arguments.begin(), command.arguments.end());
  std::vector<char*> argv;
  argv.reserve(words.size() + 1);
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);
  std::vector<std::string> entries;
  entries.reserve(command.environment.size());
  for (auto& [name, value] : command.environment)
    entries.emplace_back(name).append("=").append(value);
  std::vector<char*> envp;
  envp.reserve(entries.size() + 1);
  for (std::string& entry : entries) envp.push_back(entry.data());
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // These opens happen in the child, so the test's own streams stay as they are.
  if (!command.input.empty())
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, command.input.c_str(), O_RDONLY, 0);
  if (!command.output.empty())
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, command.output.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  if (!command.errors.empty())
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, command.errors.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // The error comes back as the result, not in errno. A program name without a slash is looked up
  // on this process's PATH, not on the one in command.environment.
  int error = posix_spawnp(&mPid, argv[0], &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (error != 0) {
    // A failed spawn may leave mPid with any value; 0 keeps Signal, Wait and the destructor away
    // from it.
    mPid = 0;
    *why = "cannot start " + words[0] + ": " + std::strerror(error);
    return false;
  }
  // The child is not reaped before Wait, so its number cannot be reused.
  // (The system call itself: glibc 2.36's header has no C linkage.)
  mPidFd = static_cast<int>(syscall(SYS_pidfd_open, mPid, 0));
  mStatus = -1;
  return true;
}

// Once the child is reaped, further calls return the remembered status at once.
int Process::Wait(std::chrono::milliseconds patience) {
  if (mPid <= 0) return mStatus;
  // A pidfd polls as readable when its process ends, which gives the wait a time limit that
  // waitpid lacks.
  if (mPidFd >= 0) {
    struct pollfd ended {
      mPidFd, POLLIN, 0
    };
    // The deadline is fixed before the loop, so a poll interrupted by a signal resumes with only
    // the time left.
    auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
      auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) {
        // A child that has just ended keeps its own status, since a signal does not change a
        // zombie.
        kill(mPid, SIGKILL);
        break;
      }
      int ready = poll(&ended, 1, static_cast<int>(left.count()));
      if (ready > 0 || (ready < 0 && errno != EINTR)) break;
    }
    close(mPidFd);
    mPidFd = -1;
  }
  int status = 0;
  pid_t waited;
  while ((waited = waitpid(mPid, &status, 0)) < 0 && errno == EINTR) {
  }
  // Once reaped, the number may go to another process, which a later Signal must not hit.
  mPid = 0;
  // An exit with 3 answers 3; a child killed here for running out of time answers 128 + 9 = 137.
  if (waited < 0)
    mStatus = -1;
  else
    mStatus = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  return mStatus;
}

void Process::Signal(int signal) {
  if (mPid > 0) kill(mPid, signal);
}

int RunToEnd(const Command& command, std::chrono::milliseconds patience) {
  Process process;
  std::string why;
  if (!process.Start(command, &why)) {
    // The caller gets only -1, so the reason goes to the test's error output.
    std::fprintf(stderr, "%s\n", why.c_str());
    return -1;
  }
  return process.Wait(patience);
}

}  // namespace support
