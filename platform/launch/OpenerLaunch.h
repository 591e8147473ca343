// An opener command (TOOLBOX_OPEN, xdg-open) answers with its exit status
// whether it opened the document; but it may also run the program it opens
// in the foreground and end only with it. A program of this platform that an
// opener starts says that it runs, through a pipe whose write end the opener
// and what it starts inherit (its number in TOOLBOX_LAUNCHED_FD), so that the
// opening program need not wait for its end.
#pragma once

#include <sys/types.h>

inline constexpr const char* kLaunchedSetting = "TOOLBOX_LAUNCHED_FD";

// The started side, once as the program's front end is about to start: the
// setting is taken out of the environment and the opening program is told.
void TellOpenerLaunched();

enum class OpenerOutcome {
  kEnded,     // the opener has ended (and been reaped); *status says how
  kLaunched,  // a program it started runs: the opener may still run
  kUnknown,   // the opener cannot be watched: nothing is known
};

// Waits until the opener `pid` has ended or the read end `launched` of the
// pipe above says that what it opened runs; `launched` is closed. *status
// is waitpid's status of an opener that ended.
OpenerOutcome WaitForOpener(pid_t pid, int launched, int* status);
