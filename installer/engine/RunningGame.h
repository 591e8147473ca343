// Whether a process with the game's signature runs, asked of the Process
// Manager as the updater asks it.
#pragma once

#include <MacTypes.h>

bool IsAppRunning(OSType creator);
