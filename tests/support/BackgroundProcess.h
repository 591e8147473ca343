// A process started for a test and running until the test stops it: its
// program (which argv[0] need not name), arguments, working folder, output
// and the user it runs as. It is stopped and reaped at the end.
#pragma once

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace support {

struct ProcessStart {
  ProcessStart(std::vector<std::string> words, std::string program = "", std::string folder = "",
               std::optional<uid_t> user = std::nullopt, bool realUserOnly = false)
      : words(std::move(words)),
        program(std::move(program)),
        folder(std::move(folder)),
        user(user),
        realUserOnly(realUserOnly) {}
  std::vector<std::string> words;
  std::string program;  // empty: words[0]
  std::string folder;   // empty: this process's
  std::optional<uid_t> user;
  // Only the real user becomes `user`; the process goes on acting as this one.
  bool realUserOnly;
};

class BackgroundProcess {
 public:
  explicit BackgroundProcess(const ProcessStart& start) {
    std::vector<char*> argv;
    for (const std::string& word : start.words) argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    const char* program = start.program.empty() ? argv[0] : start.program.c_str();
    const char* folder = start.folder.empty() ? nullptr : start.folder.c_str();
    uid_t user = start.user.value_or(getuid());
    bool switchUser = start.user.has_value() && !start.realUserOnly;
    bool switchRealUser = start.user.has_value() && start.realUserOnly;
    // Only async-signal-safe calls between fork and exec.
    mPid = fork();
    if (mPid == 0) {
      if (switchUser && (setgroups(0, nullptr) != 0 || setgid(user) != 0 || setuid(user) != 0))
        _exit(126);
      if (switchRealUser && setresuid(user, geteuid(), geteuid()) != 0) _exit(126);
      if (folder != nullptr && chdir(folder) != 0) _exit(125);
      int quiet = open("/dev/null", O_RDWR);
      if (quiet >= 0) {
        dup2(quiet, STDIN_FILENO);
        dup2(quiet, STDOUT_FILENO);
      }
      execve(program, argv.data(), environ);
      _exit(127);
    }
    if (mPid < 0) {
      mPid = 0;
      return;
    }
    // Wait, within a deadline, until the program is in place: its command
    // line ends in the arguments it was given and holds its first word (a
    // script's shows its interpreter first).
    std::string cmdline = "/proc/" + std::to_string(mPid) + "/cmdline";
    std::string first = start.words[0] + '\0', tail;
    for (size_t i = 1; i < start.words.size(); ++i) tail += start.words[i] + '\0';
    for (int i = 0; i < 1000; ++i) {
      int status;
      if (waitpid(mPid, &status, WNOHANG) == mPid) {  // ended: it could not start
        mPid = 0;
        return;
      }
      std::ifstream file(cmdline, std::ios::binary);
      std::string now((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      if (now.size() >= tail.size() &&
          now.compare(now.size() - tail.size(), tail.size(), tail) == 0 &&
          now.find(first) != std::string::npos)
        return;
      struct timespec pause = {0, 5L * 1000 * 1000};
      nanosleep(&pause, nullptr);
    }
    Stop();
  }
  ~BackgroundProcess() { Stop(); }
  BackgroundProcess(const BackgroundProcess&) = delete;
  BackgroundProcess& operator=(const BackgroundProcess&) = delete;

  void Stop() {
    if (mPid == 0) return;
    kill(mPid, SIGKILL);
    int status;
    waitpid(mPid, &status, 0);
    mPid = 0;
  }
  // 0 when the process could not be started.
  pid_t Pid() const { return mPid; }

 private:
  pid_t mPid = 0;
};

// Why this test cannot start processes as `user` (root outside a user
// namespace of one user is needed), or nothing when it can.
inline std::optional<std::string> CannotRunAs(uid_t user) {
  if (geteuid() != 0) return std::string("the tests do not run as root");
  pid_t probe = fork();
  if (probe == 0)
    _exit(setgroups(0, nullptr) == 0 && setgid(user) == 0 && setuid(user) == 0 ? 0 : 1);
  int status = 0;
  waitpid(probe, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return std::string("no other user can be switched to (a user namespace of one user?)");
  return std::nullopt;
}

}  // namespace support
