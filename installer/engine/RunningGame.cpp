// The running-game check over the Process Manager.
#include "RunningGame.h"

#include <Carbon/Carbon.h>

// Starting from kNoProcess makes GetNextProcess begin at the first process; its error after the
// last one ends the loop.
bool IsAppRunning(OSType creator) {
  ProcessSerialNumber process = {0, kNoProcess};

  while (GetNextProcess(&process) == noErr) {
    ProcessInfoRec information;
    information.processInfoLength = sizeof(information);
    information.processName = NULL;
    information.processAppSpec = NULL;
    // A process that cannot be queried is skipped, so the search goes on.
    if (GetProcessInformation(&process, &information) != noErr) continue;
    if (information.processSignature == creator) return true;
  }
  return false;
}
