// The running-game check: one pass over /proc that reads of each process
// only what could make it the game's, its executable's path and, for one
// outside every bundle, its command line. The few that could be the game
// are asked of the Process Manager, which decides as it does for the
// updater; the others (kernel threads, shells, daemons) cost one look each.
#include "RunningGame.h"

#include <Carbon/Carbon.h>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <string_view>
#include <system_error>

namespace {

// The Process Manager's number of a process is {1, its ID}.
constexpr UInt32 kProcessOfTheSystem = 1;

// Of a command line, only this much is looked at: a longer one may hide a
// script anywhere, and its process is asked about.
constexpr size_t kCommandLineBytes = 4096;

// The process ID an entry of /proc names; 0 for any other entry.
pid_t PidOf(const char* name) {
  long value = 0;
  for (const char* c = name; *c != '\0'; ++c) {
    if (*c < '0' || *c > '9' || value > 0x7FFFFFF) return 0;
    value = value * 10 + (*c - '0');
  }
  return name[0] == '0' ? 0 : static_cast<pid_t>(value);
}

// Whether the command line read at `fd` hands its program a word other than
// an option, which may be a script; one too long to read whole may.
bool NamesAnythingButOptions(int fd) {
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
  size_t start = words.find('\0');  // the program's own name comes first
  while (start != std::string_view::npos && start + 1 < words.size()) {
    char first = words[start + 1];
    if (first != '\0' && first != '-') return true;
    start = words.find('\0', start + 1);
  }
  return false;
}

// Whether the process named by the /proc entry `pid` may run the game's
// program: its executable lies in a bundle, or it may be an interpreter
// given a script. One whose executable cannot be read (a kernel thread,
// another user's process, one that has ended) runs nothing of the user's.
bool MayRunABundle(int proc, const char* pid) {
  std::string name = std::string(pid) + "/exe";
  char program[4096];
  ssize_t length = readlinkat(proc, name.c_str(), program, sizeof program);
  if (length <= 0) return false;
  if (static_cast<size_t>(length) == sizeof program ||
      std::string_view(program, static_cast<size_t>(length)).find("/Contents/MacOS/") !=
          std::string_view::npos) {
    return true;
  }
  name = std::string(pid) + "/cmdline";
  int fd = openat(proc, name.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return false;
  bool may = NamesAnythingButOptions(fd);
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
