// What the process manager reads of the processes in /proc: the current
// user's process IDs, taken at once, and what one of those processes is.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// The IDs of the processes that run as the current real user, ascending,
// from one reading of /proc. False when /proc cannot be read.
bool ReadProcessSnapshot(std::vector<pid_t>* pids);

struct ProcessFacts {
  pid_t parent = 0;
  unsigned long long startTicks = 0;  // clock ticks after the system started
  unsigned long long cpuTicks = 0;    // user and system time, in clock ticks
  unsigned long long virtualSize = 0;
  // The executable's path, links resolved; empty when it cannot be read
  // (a kernel thread).
  std::string program;
  // The bundle folder that holds the executable, or for a script
  // interpreter the script; empty when there is none.
  std::string bundle;
  // The kernel's short name of the process; read only when asked for.
  std::string shortName;
};

// What the process with that ID is. False when it has gone (or is a zombie),
// runs as another user, or cannot be read; a process whose information
// cannot be read is skipped, never guessed at.
bool ReadProcessFacts(pid_t pid, bool wantShortName, ProcessFacts* facts);

// The bundle folder whose Contents/MacOS/ holds path; empty when none does.
std::string BundleAroundProgram(const std::string& path);
