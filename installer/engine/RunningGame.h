// Whether a process of the user with the game's signature runs, as the
// Process Manager tells signatures, found without reading every process:
// only those that may run a bundle's program are asked about.
#pragma once

#include <MacTypes.h>

#include <thread>
#include <vector>

bool IsAppRunning(OSType creator);

// The same walk, begun at once on a thread of its own for whichever
// signature is asked later, so that a check made while other work goes on
// need not wait for a walk of its own. It tells the processes as they were
// when they were walked.
class RunningApps {
 public:
  RunningApps();
  ~RunningApps();
  RunningApps(const RunningApps&) = delete;
  RunningApps& operator=(const RunningApps&) = delete;

  // Waits for the walk.
  bool Has(OSType creator);

 private:
  void Walk();

  std::thread mWalker;
  std::vector<OSType> mFound;
  bool mWalked = false;
};
