// What the process manager reads of one process in /proc.
#pragma once

#include <sys/types.h>

#include <string>

// The bundle that holds a process's program: its executable's, or for a
// script interpreter its script's, bundle folder; empty when there is none.
// program is set to the executable's path (or cmdline[0] when the executable
// cannot be read), empty when neither can be had.
std::string ProcessBundlePath(pid_t pid, std::string* program);

// The bundle folder whose Contents/MacOS/ holds path; empty when none does.
std::string BundleAroundProgram(const std::string& path);
