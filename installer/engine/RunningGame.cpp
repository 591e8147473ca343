// The running-game check: one pass over /proc that reads of each process
// only what could make it the game's: its executable's path and, for one
// outside every bundle, the script its command line may name (an
// interpreter's script may be the game's program). The few that could be
// the game are asked of the Process Manager, which decides as it does for
// the updater; the others (kernel threads, shells, compilers, daemons)
// cost a look or a few each.
#include "RunningGame.h"

#include <Carbon/Carbon.h>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The Process Manager's number of a process is {1, its ID}.
constexpr UInt32 kProcessOfTheSystem = 1;

// Where a bundle keeps its programs.
constexpr std::string_view kProgramFolder = "/Contents/MacOS/";

// Of a command line, only this much is looked at, and only so many of its
// words: a longer one may hide a script anywhere, and its process is asked
// about.
constexpr size_t kCommandLineBytes = 4096;
constexpr int kWordsLookedAt = 16;

// The process ID an entry of /proc names; 0 for any other entry.
pid_t PidOf(const char* name) {
  long value = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > 0x7FFFFFF) return 0;
    value = value * 10 + (*c - '0');
  }
  return name[0] == '0' ? 0 : static_cast<pid_t>(value);
}

// A path whose end is cut off may lie anywhere.
bool MayLieInABundle(const char* path, ssize_t length, size_t room) {
  return static_cast<size_t>(length) == room ||
         std::string_view(path, static_cast<size_t>(length)).find(kProgramFolder) !=
             std::string_view::npos;
}

enum class Named { kNoFile, kFileOutside, kFileInside };

// What a word of the command line of the process `pid` names, as the
// process finds it (a relative word in its working folder, links followed):
// a regular file inside a bundle or outside every bundle, or none. The file
// is only looked at (O_PATH), never opened, so nothing in its place can
// block.
Named WhatItNames(int proc, const char* pid, const std::string& word) {
  bool relative = word[0] != '/';
  std::string path = relative ? std::string(pid) + "/cwd/" + word : word;
  int fd = openat(relative ? proc : AT_FDCWD, path.c_str(), O_PATH | O_CLOEXEC);
  if (fd < 0) return Named::kNoFile;
  struct stat status;
  Named named = Named::kNoFile;
  if (fstat(fd, &status) == 0 && S_ISREG(status.st_mode)) {
    char real[4096];
    std::string self = "/proc/self/fd/" + std::to_string(fd);
    ssize_t length = readlink(self.c_str(), real, sizeof real);
    named = length <= 0 || MayLieInABundle(real, length, sizeof real) ? Named::kFileInside
                                                                      : Named::kFileOutside;
  }
  close(fd);
  return named;
}

// Whether the command line read at `fd`, of the process `pid`, may hand its
// program a script inside a bundle: the first word after the program's own
// name that is no option and names a regular file lies in one.
bool MayNameAScript(int proc, const char* pid, int fd) {
  char bytes[kCommandLineBytes];
  size_t size = 0;
  while (size < sizeof bytes) {
    ssize_t got = read(fd, bytes + size, sizeof bytes - size);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    size += static_cast<size_t>(got);
  }
  if (size == sizeof bytes) return true;
  std::string_view words(bytes, size);
  int looked = 0;
  for (size_t start = words.find('\0'); start != std::string_view::npos && start + 1 < size;
       start = words.find('\0', start + 1)) {
    std::string word(words.substr(start + 1, words.find('\0', start + 1) - start - 1));
    if (word.empty() || word[0] == '-') continue;
    if (++looked > kWordsLookedAt) return true;
    Named named = WhatItNames(proc, pid, word);
    if (named != Named::kNoFile) return named == Named::kFileInside;
  }
  return false;
}

// Whether the process named by the /proc entry `pid` may run the game's
// program: its executable lies in a bundle, or it may be an interpreter
// given a script that does. One whose executable cannot be read (a kernel
// thread, another user's process, one that has ended) runs nothing of the
// user's.
bool MayRunABundle(int proc, const char* pid) {
  std::string name = std::string(pid) + "/exe";
  char program[4096];
  ssize_t length = readlinkat(proc, name.c_str(), program, sizeof program);
  if (length <= 0) return false;
  if (MayLieInABundle(program, length, sizeof program)) return true;
  name = std::string(pid) + "/cmdline";
  int fd = openat(proc, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool may = MayNameAScript(proc, pid, fd);
  close(fd);
  return may;
}

// The signature the Process Manager gives the process; 0 when it has gone.
OSType SignatureOf(pid_t pid) {
  ProcessSerialNumber process = {kProcessOfTheSystem, static_cast<UInt32>(pid)};
  ProcessInfoRec information;
  information.processInfoLength = sizeof(information);
  information.processName = NULL;
  information.processAppSpec = NULL;
  if (GetProcessInformation(&process, &information) != noErr) return 0;
  return information.processSignature;
}

// Tells `found` the signature of each process that may run a bundle's
// program, until it answers true; whether it did.
template <class Found>
bool EachSignature(Found found) {
  // Without /proc there is no process list: the Process Manager has none
  // either, and nothing is found running.
  int proc = open("/proc", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (proc < 0) return false;
  int listing = dup(proc);
  DIR* dir = listing < 0 ? nullptr : fdopendir(listing);
  if (dir == nullptr && listing >= 0) close(listing);
  bool answered = false;
  while (dir != nullptr && !answered) {
    struct dirent* entry = readdir(dir);
    if (entry == nullptr) break;
    pid_t pid = PidOf(entry->d_name);
    answered = pid != 0 && MayRunABundle(proc, entry->d_name) && found(SignatureOf(pid));
  }
  if (dir != nullptr) closedir(dir);
  close(proc);
  return answered;
}

}  // namespace

bool IsAppRunning(OSType creator) {
  return EachSignature([&](OSType signature) { return signature == creator; });
}

RunningApps::RunningApps() {
  try {
    mWalker = std::thread(&RunningApps::Walk, this);
  } catch (const std::system_error&) {
    // Walked when asked.
  }
}

RunningApps::~RunningApps() {
  if (mWalker.joinable()) mWalker.join();
}

void RunningApps::Walk() {
  EachSignature([&](OSType signature) {
    mFound.push_back(signature);
    return false;
  });
  mWalked = true;
}

bool RunningApps::Has(OSType creator) {
  if (mWalker.joinable()) mWalker.join();
  if (!mWalked) Walk();
  return std::find(mFound.begin(), mFound.end(), creator) != mFound.end();
}
