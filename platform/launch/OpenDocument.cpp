// Opening a document: the backend first, else an opener command or the
// application that claims the document, started detached.
#include <Carbon/LaunchServices.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "CFURLInternal.h"
#include "Faults.h"
#include "launch/DocumentTypes.h"
#include "toolbox/Backend.h"

extern char** environ;

namespace {

// TOOLBOX_OPEN when it is set; else the program of the application that
// claims the document; else xdg-open.
std::vector<std::string> OpenerCommand(const std::string& path) {
  std::vector<std::string> words;
  const char* command = std::getenv("TOOLBOX_OPEN");
  if (command == nullptr) {
    std::string application = ApplicationForDocument(path);
    if (!application.empty()) words.push_back(BundleExecutable(application));
  } else {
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
// in one posix_spawn: no fork of a process whose desktop threads run. A
// thread of its own reaps the opener when it ends, so that nothing waits for
// it and it never lingers as a zombie. Answers the errno of the start, 0 when
// the opener runs.
int StartDetached(const std::vector<std::string>& words) {
  std::vector<char*> argv;
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);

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

  pid_t opener = 0;
  int result = posix_spawnp(&opener, argv[0], &actions, &attributes, argv.data(), environ);
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  if (result != 0) return result;
  try {
    std::thread([opener] {
      int status;
      while (waitpid(opener, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the opener is reaped when this process ends.
  }
  return 0;
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
  if (outLaunchedURL != nullptr) *outLaunchedURL = nullptr;
  if (OSStatus s = FaultCheck("LSOpenCFURLRef")) return s;
  const char* path = inURL != nullptr ? host::URLGetPOSIXPath(inURL) : nullptr;
  if (path == nullptr) return paramErr;
  if (CurrentBackend().OpenDocument(path)) return noErr;
  try {
    return StartDetached(OpenerCommand(path)) == 0 ? noErr : kLSApplicationNotFoundErr;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}
