// Processes that a test's programs leave running behind them (the
// installer's removal of an old copy outlives the installer) become the
// test's own children, so that the test can wait for them to end rather
// than for time.
#pragma once

#include <dirent.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "support/Updater.h"

namespace support {

// From now on, what a program this process started leaves behind is this
// process's child.
inline void AdoptOrphans() {
  prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Waits for every child of this process that runs `program` to end.
inline void WaitForOrphans(const std::string& program) {
  std::error_code error;
  std::filesystem::path wanted = std::filesystem::canonical(program, error);
  DIR* proc = opendir("/proc");
  if (proc == nullptr) return;
  while (struct dirent* entry = readdir(proc)) {
    pid_t pid = static_cast<pid_t>(std::atoi(entry->d_name));
    if (pid <= 0) continue;
    std::string stat = ReadFile("/proc/" + std::to_string(pid) + "/stat");
    size_t close = stat.rfind(')');
    if (close == std::string::npos) continue;
    // After the name: the state, then the parent's ID.
    if (std::atoi(stat.c_str() + close + 4) != getpid()) continue;
    if (std::filesystem::read_symlink("/proc/" + std::to_string(pid) + "/exe", error) != wanted) {
      continue;
    }
    while (waitpid(pid, nullptr, 0) < 0 && errno == EINTR) {
    }
  }
  closedir(proc);
}

}  // namespace support
