// Opening a document: the backend first, else an opener command started
// detached.
#include <Carbon/LaunchServices.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <vector>

#include "Faults.h"
#include "backends/Backend.h"

extern char** environ;

namespace {

std::vector<std::string> OpenerCommand(const std::string& path) {
  std::vector<std::string> words;
  const char* command = std::getenv("TOOLBOX_OPEN");
  if (command != nullptr) {
    std::string text = command;
    size_t start = 0;
    while (start < text.size()) {
      size_t end = text.find(' ', start);
      if (end == std::string::npos) end = text.size();
      if (end > start) words.push_back(text.substr(start, end - start));
      start = end + 1;
    }
  }
  if (words.empty()) words.push_back("xdg-open");
  words.push_back(path);
  return words;
}

// Starts the command in its own session with standard input from /dev/null,
// through an intermediate child that exits at once, so that the opener is
// never our child and nothing waits for it. Answers the errno of the start,
// 0 when the opener runs.
int StartDetached(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

  // Everything that allocates is prepared before the fork.
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes,
                           POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

  int result = 0;
  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) {
    result = errno;
  } else {
    pid_t child = fork();
    if (child == 0) {
      close(report[0]);
      pid_t opener;
      int error = posix_spawnp(&opener, argv[0], &actions, &attributes, argv.data(), environ);
      ssize_t written = write(report[1], &error, sizeof error);
      _exit(written == sizeof error ? 0 : 1);
    }
    close(report[1]);
    if (child < 0) {
      result = errno;
    } else {
      int error = 0;
      ssize_t got;
      do {
        got = read(report[0], &error, sizeof error);
      } while (got < 0 && errno == EINTR);
      result = got == sizeof error ? error : ECHILD;
      int status;
      while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
      }
    }
    close(report[0]);
  }
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
  if (outLaunchedURL != nullptr) *outLaunchedURL = nullptr;
  if (OSStatus s = FaultCheck("LSOpenCFURLRef")) return s;
  const char* path = inURL != nullptr ? __CFURLGetPOSIXPath(inURL) : nullptr;
  if (path == nullptr) return paramErr;
  if (CurrentBackend().OpenDocument(path)) return noErr;
  try {
    return StartDetached(OpenerCommand(path)) == 0 ? noErr : kLSApplicationNotFoundErr;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}
