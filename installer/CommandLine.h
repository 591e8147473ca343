// Installer -pkg PACKAGE [-allowUntrusted]: the install without a window. A line for each step
// and for each file written, with how far it has come, on standard output;
// on failure a line that says what failed and one that says what to do on
// standard error. Ctrl-C, SIGTERM and SIGHUP cancel until the game is being
// replaced. Who signed the package is printed once it has been read; with
// -allowUntrusted a package that is not signed by a publisher the installer
// trusts is installed all the same (for a developer testing their own), with
// a warning that says so.
#pragma once

#include <string>

enum { kExitInstalled = 0, kExitFailed = 1, kExitUsage = 2 };

int InstallFromCommandLine(const char* package, bool allowUntrusted);
// The installer's name and version, as --version prints it.
std::string InstallerVersionText();
