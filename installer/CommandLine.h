// Installer -pkg PACKAGE: the install without a window. A line for each step
// and for each file written, with how far it has come, on standard output;
// on failure a line that says what failed and one that says what to do on
// standard error. Ctrl-C, SIGTERM and SIGHUP cancel until the game is being
// replaced.
#pragma once

enum { kExitInstalled = 0, kExitFailed = 1, kExitUsage = 2 };

int InstallFromCommandLine(const char* package);
