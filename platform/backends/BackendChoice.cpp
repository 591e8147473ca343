// Which backend shows the program, and starting it.
#include "backends/BackendChoice.h"

#include <CoreFoundation/CoreFoundation.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "CFURLInternal.h"
#include "backends/Foreground.h"
#include "backends/ModuleInterface.h"
#include "backends/headless/HeadlessBackend.h"
#include "toolbox/Backend.h"
#include "toolbox/Readiness.h"

namespace {

// Turns the environment into one running backend. TOOLBOX_BACKEND is split into names, or names
// are picked from the display and the terminal, and they are tried in order until one starts. A
// name leads either to the headless backend, fed by a script, or to a module opened from the
// bundle. Whichever starts goes to SetCurrentBackend; a failure leaves its reason in why for the
// caller to print.
std::string OtherBackend() {
  return "install " + ProgramName() +
         " again, or set TOOLBOX_BACKEND to another of gtk, terminal and headless";
}

// A variable that is unset and one that is set but empty come back alike, so callers only test for
// empty.
std::string Setting(const char* name) {
  const char* value = std::getenv(name);
  return value == nullptr ? std::string() : std::string(value);
}

// Blank entries and the spaces and tabs around names are dropped: " gtk ;; terminal" gives "gtk"
// and "terminal", and " ; " gives an empty list, which counts as unset.
std::vector<std::string> SplitList(const std::string& text) {
  std::vector<std::string> names;
  for (size_t start = 0; start < text.size();) {
    size_t semicolon = text.find(';', start);
    if (semicolon == std::string::npos) semicolon = text.size();
    std::string name = text.substr(start, semicolon - start);
    // After the last name this lands one past the end of the text, which ends the loop.
    start = semicolon + 1;
    size_t begin = name.find_first_not_of(" \t"), end = name.find_last_not_of(" \t");
    if (begin != std::string::npos) names.push_back(name.substr(begin, end - begin + 1));
  }
  return names;
}

// The whole file, as a stream would read it (a FIFO blocks until it ends);
// false with errno set when it cannot be opened or read.
bool ReadWholeFile(const std::string& path, std::string* contents) {
  int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return false;
  char buffer[8192];
  for (;;) {
    ssize_t got = read(fd, buffer, sizeof buffer);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) {
      // close may change errno, and StartHeadlessBackend puts errno into its message.
      int saved = errno;
      close(fd);
      errno = saved;
      return got == 0;
    }
    contents->append(buffer, static_cast<size_t>(got));
  }
}

// The folder of loadable backends: the main bundle's Contents/PlugIns/.
std::string PlugInsFolder() {
  CFURLRef url = CFBundleCopyBuiltInPlugInsURL(CFBundleGetMainBundle());
  const char* path = url == nullptr ? nullptr : host::URLGetPOSIXPath(url);
  std::string folder = path == nullptr ? std::string() : std::string(path) + "/";
  if (url != nullptr) CFRelease(url);
  return folder;
}

bool StartModule(const std::string& name, std::string* why) {
  std::string folder = PlugInsFolder();
  std::string path = folder + "lib" + name + "backend.so";
  // The module binds its own symbols as it loads (it is linked with -z now),
  // so one that does not fit this program fails here and the next front end
  // is tried; the libraries it brings in bind lazily, as a program's do.
  void* module = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
  if (module == nullptr) {
    // dlerror forgets its message once it has returned it, so it is called once and the answer
    // kept.
    const char* error = dlerror();
    *why = "the " + name + " backend cannot be loaded (" + (error ? error : path) + "); " +
           OtherBackend();
    return false;
  }
  // dlsym knows no types: the module must export this name unmangled, with the signature of
  // CreateBackendProc.
  auto create = reinterpret_cast<CreateBackendProc>(dlsym(module, kCreateBackendSymbol));
  if (create == nullptr) {
    *why = "the " + name + " backend module is damaged (" + path + "); " + OtherBackend();
    return false;
  }
  Backend* backend = create(why);
  // The module has given its own reason in why.
  if (backend == nullptr) return false;
  // The module stays open from here on, since the backend's code lives in it.
  SetCurrentBackend(backend);
  return true;
}

// Only the two module names go on to StartModule; other text from the setting never becomes part
// of a library path.
bool StartNamed(const std::string& name, std::string* why) {
  if (name == "headless") return StartHeadlessBackend(why);
  if (name == "gtk" || name == "terminal") return StartModule(name, why);
  *why = "unknown backend \"" + name + "\"; set TOOLBOX_BACKEND to gtk, terminal or headless";
  return false;
}

bool HasDisplay() {
  return !Setting("DISPLAY").empty() || !Setting("WAYLAND_DISPLAY").empty();
}

// Both ends must be terminals: piped input or redirected output rules the terminal backend out.
bool HasTerminal() {
  return isatty(STDIN_FILENO) && isatty(STDOUT_FILENO);
}

}  // namespace

bool StartHeadlessBackend(std::string* why) {
  std::string scriptPath = Setting("TOOLBOX_SCRIPT");
  if (scriptPath.empty()) {
    *why = "the headless backend takes its steps from a script: set TOOLBOX_SCRIPT to its file";
    return false;
  }
  std::string text;
  if (!ReadWholeFile(scriptPath, &text)) {
    *why = "cannot read the script " + scriptPath + " (" + std::strerror(errno) +
           "); set TOOLBOX_SCRIPT to a readable file of steps";
    return false;
  }
  // The script is parsed whole before a backend is made, so a bad one leaves the current backend
  // as it was.
  std::vector<ScriptStep> steps;
  if (!ParseScript(text, &steps, why)) return false;
  auto sink = FileSink(Setting("TOOLBOX_TRANSCRIPT"));
  // The sink is captured by value because the handler outlives this call.
  auto onError = [sink](const std::string& message) {
    std::string line = ProgramName() + ": " + message + "\n";
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
      // Nothing more can be said.
    }
    // _exit skips the on_exit handlers, RecordExit among them, so the transcript's last line is
    // written here.
    sink("exit 3");
    _exit(3);
  };
  SetCurrentBackend(new HeadlessBackend(std::move(steps), sink, onError));
  return true;
}

bool StartBackendFromSettings(std::string* why) {
  TakeReadySetting();
  std::vector<std::string> names = SplitList(Setting("TOOLBOX_BACKEND"));
  if (names.empty()) {
    // With both a display and a terminal the list is gtk, then terminal, so the second stands in
    // when the first fails. Headless is never picked unasked.
    if (HasDisplay()) names.push_back("gtk");
    if (HasTerminal()) names.push_back("terminal");
    if (names.empty()) {
      *why = "no display and no terminal to show " + ProgramName() +
             " on; set TOOLBOX_BACKEND to gtk, "
             "terminal or headless";
      return false;
    }
  }
  std::string reasons;
  for (const std::string& name : names) {
    std::string reason;
    if (StartNamed(name, &reason)) return true;
    // Two failures read "first; second". The reasons reach why only when every name has failed.
    reasons += (reasons.empty() ? "" : "; ") + reason;
  }
  *why = reasons;
  return false;
}
