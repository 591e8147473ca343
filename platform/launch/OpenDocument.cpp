// Opening a document: the backend first, else an opener command or the
// application that claims the document, started detached or, in a
// terminal, on the terminal once this program has given it up. An opener
// command's failure is the open's.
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
#include "launch/InheritedPipe.h"
#include "launch/OpenerLaunch.h"
#include "launch/TerminalHandOver.h"
#include "toolbox/Backend.h"

extern char** environ;

namespace {

// TOOLBOX_OPEN when it is set; else the program of the application that
// claims the document; else xdg-open. *opener tells an opener command (the
// first and the last) from the application's own program.
std::vector<std::string> OpenerCommand(const std::string& path, bool* opener) {
  std::vector<std::string> words;
  const char* command = std::getenv("TOOLBOX_OPEN");
  *opener = true;
  if (command == nullptr) {
    std::string application = ApplicationForDocument(path);
    if (!application.empty()) words.push_back(BundleExecutable(application));
    *opener = words.empty();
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

// The programs this process waits for before it ends, and the write ends of
// the terminal hand-overs it keeps for them.
struct WaitedProgram {
  pid_t pid;     // 0 when only the hand-over is kept
  int handOver;  // -1 when the program does not share the terminal
};

std::vector<WaitedProgram>& WaitedPrograms() {
  static std::vector<WaitedProgram>* programs = new std::vector<WaitedProgram>;
  return *programs;
}

// At the end of the process: the terminal is given up, the programs that
// wait for it are told, and each program is waited for.
void WaitForStartedPrograms() {
  std::vector<WaitedProgram>& programs = WaitedPrograms();
  bool handOver = false;
  for (const WaitedProgram& program : programs) handOver = handOver || program.handOver >= 0;
  if (handOver) CurrentBackend().HandOverTerminal();
  for (WaitedProgram& program : programs) {
    if (program.handOver >= 0) close(program.handOver);
    program.handOver = -1;
  }
  for (const WaitedProgram& program : programs) {
    int status;
    while (program.pid > 0 && waitpid(program.pid, &status, 0) < 0 && errno == EINTR) {
    }
  }
  programs.clear();
}

void Wait(pid_t pid, int handOver) {
  static bool registered = false;
  if (!registered) registered = std::atexit(WaitForStartedPrograms) == 0;
  WaitedPrograms().push_back({pid, handOver});
}

// A thread of its own reaps a program nothing waits for when it ends, so
// that it never lingers as a zombie.
void Reap(pid_t pid) {
  try {
    std::thread([pid] {
      int status;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
    }).detach();
  } catch (const std::exception&) {
    // No thread to spare: the program is reaped when this process ends.
  }
}

// This environment with the backend's settings for the program.
std::vector<std::string> ProgramEnvironment(const ProgramStart& start, int handOver, int launched) {
  std::vector<std::pair<std::string, std::string>> settings = start.settings;
  if (handOver >= 0) settings.emplace_back(kTerminalWaitSetting, std::to_string(handOver));
  if (launched >= 0) settings.emplace_back(kLaunchedSetting, std::to_string(launched));
  std::vector<std::string> entries;
  for (char** each = environ; *each != nullptr; ++each) {
    std::string entry = *each;
    std::string name = entry.substr(0, entry.find('='));
    bool replaced = false;
    for (auto& setting : settings) replaced = replaced || setting.first == name;
    if (!replaced) entries.push_back(entry);
  }
  for (auto& [name, value] : settings) {
    if (!value.empty()) entries.push_back(std::string(name).append("=").append(value));
  }
  return entries;
}

// Starts the command in one posix_spawn: no fork of a process whose desktop
// threads run. Detached, a program has a session of its own and standard
// input from /dev/null; sharing the terminal, it stays in this job with the
// terminal as its input and takes it over once this process gives it up.
// Answers the errno of the start, 0 when the program runs; *pid is the
// program.
int Spawn(const std::vector<std::string>& words, const std::vector<std::string>& environment,
          bool detached, pid_t* pid) {
  std::vector<char*> argv, envp;
  argv.reserve(words.size() + 1);
  for (const std::string& word : words) argv.push_back(const_cast<char*>(word.c_str()));
  argv.push_back(nullptr);
  envp.reserve(environment.size() + 1);
  for (const std::string& entry : environment) envp.push_back(const_cast<char*>(entry.c_str()));
  envp.push_back(nullptr);

  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  if (posix_spawn_file_actions_init(&actions) != 0) return ENOMEM;
  if (posix_spawnattr_init(&attributes) != 0) {
    posix_spawn_file_actions_destroy(&actions);
    return ENOMEM;
  }
  short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  if (detached) {
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    flags |= POSIX_SPAWN_SETSID;
  }
  sigset_t none, all;
  sigemptyset(&none);
  sigfillset(&all);
  posix_spawnattr_setsigmask(&attributes, &none);
  posix_spawnattr_setsigdefault(&attributes, &all);
  posix_spawnattr_setflags(&attributes, flags);
  // The C library's spawn reports a failed exec as its own result.
  int result = posix_spawnp(pid, argv[0], &actions, &attributes, argv.data(), envp.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  return result;
}

// Starts the program, or the opener command, that opens the document. An
// application's program has opened it once it runs; an opener command has
// once it ends with status 0, or once a program of this platform that it
// started says it runs (OpenerLaunch.h), whichever comes first. A process
// that is its PID namespace's first waits for what it started: its end
// would end them.
OSStatus StartProgram(const std::vector<std::string>& words, bool opener,
                      const ProgramStart& start) {
  int keep = -1, give = -1, launched = -1, tell = -1;
  if (start.sharesTerminal && !MakeTerminalHandOver(&keep, &give)) return kLSApplicationNotFoundErr;
  if (opener && !MakeInheritedPipe(true, &launched, &tell)) launched = tell = -1;
  pid_t program = 0;
  int result = Spawn(words, ProgramEnvironment(start, give, tell), !start.sharesTerminal, &program);
  if (give >= 0) close(give);
  if (tell >= 0) close(tell);
  OpenerOutcome outcome = OpenerOutcome::kUnknown;
  int status = 0;
  if (result == 0 && opener) outcome = WaitForOpener(program, launched, &status);
  if (result != 0 && launched >= 0) close(launched);
  bool failed = result != 0 || (outcome == OpenerOutcome::kEnded &&
                                (!WIFEXITED(status) || WEXITSTATUS(status) != 0));
  if (failed) {
    if (keep >= 0) close(keep);
    return kLSApplicationNotFoundErr;
  }
  if (outcome == OpenerOutcome::kEnded) {
    // What the opener started may still wait for the terminal.
    if (keep >= 0) Wait(0, keep);
  } else if (start.sharesTerminal || start.waitedFor || getpid() == 1) {
    Wait(program, keep);
  } else {
    Reap(program);
  }
  return noErr;
}

}  // namespace

OSStatus LSOpenCFURLRef(CFURLRef inURL, CFURLRef* outLaunchedURL) {
  if (outLaunchedURL != nullptr) *outLaunchedURL = nullptr;
  if (OSStatus s = FaultCheck("LSOpenCFURLRef")) return s;
  const char* path = inURL != nullptr ? host::URLGetPOSIXPath(inURL) : nullptr;
  if (path == nullptr) return paramErr;
  if (CurrentBackend().OpenDocument(path)) return noErr;
  try {
    ProgramStart start;
    CurrentBackend().PrepareProgramStart(&start);
    bool opener = false;
    std::vector<std::string> words = OpenerCommand(path, &opener);
    return StartProgram(words, opener, start);
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
}
