// The start of the front end, from before main or from TransformProcessType.
#include "backends/Foreground.h"

#include <Carbon/Processes.h>
#include <errno.h>
#include <stdlib.h>
#include <unistd.h>

#include "backends/BackendChoice.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/headless/LiveSummary.h"
#include "launch/OpenerLaunch.h"
#include "launch/TerminalHandOver.h"
#include "toolbox/Backend.h"

namespace {

bool gStarted = false;

void RecordExit(int status, void*) {
  auto* headless = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
  if (headless == nullptr) return;
  headless->FlushChanges();
  // Open windows are left to the end of the process; the rest must be gone.
  headless->Record().Line("alive " + LiveSummary());
  headless->Record().Line("exit " + std::to_string(status));
}

}  // namespace

std::string ProgramName() {
  return program_invocation_short_name;
}

bool StartForeground(std::string* why) {
  if (gStarted) return true;
  TakeTerminalHandOverSetting();
  // The program that opened this one hears that it runs before the front
  // end starts: a terminal front end first waits for it to give the
  // terminal up.
  TellOpenerLaunched();
  if (!StartBackendFromSettings(why)) return false;
  gStarted = true;
  on_exit(RecordExit, nullptr);
  return true;
}

bool ForegroundStarted() {
  return gStarted;
}

OSStatus TransformProcessType(const ProcessSerialNumber* psn,
                              ProcessApplicationTransformState transformState) {
  if (psn == nullptr || psn->highLongOfPSN != 0 || psn->lowLongOfPSN != kCurrentProcess ||
      transformState != kProcessTransformToForegroundApplication)
    return paramErr;
  std::string why;
  if (StartForeground(&why)) return noErr;
  std::string line = ProgramName() + ": " + why + "\n";
  if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    // Nothing more can be said.
  }
  return procNotFound;
}
