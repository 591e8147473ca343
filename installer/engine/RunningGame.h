// Whether a process of the user with the game's signature runs, as the
// Process Manager tells signatures, found without reading every process:
// only those that may run a bundle's program are asked about.
#pragma once

#include <MacTypes.h>

bool IsAppRunning(OSType creator);
