// The platform's installer: it opens an installer package and applies it to
// the game that the package's destination names.
//
//   Installer PACKAGE         the installer's window (CommandLine.h for the
//   Installer -pkg PACKAGE    form without one)
//
// The window's form exits with status 0 when the update was applied, else 1;
// 2 when no front end can show it.
#include <Carbon/Carbon.h>
#include <stdio.h>
#include <string.h>

#include <new>

#include "CommandLine.h"
#include "InstallerWindow.h"
#include "TApplication.h"
#include "Texts.h"

class InstallerApp : public TApplication {
 public:
  InstallerApp() : TApplication(CFSTR("MenuBar"), CFSTR("Installer")) {}
  virtual ~InstallerApp() {}
};

static int InstallInWindow(const char* package) {
  // The program starts without a window, as the command-line form runs.
  ProcessSerialNumber self = {0, kCurrentProcess};
  if (TransformProcessType(&self, kProcessTransformToForegroundApplication) != noErr)
    return kExitUsage;
  bool installed = false;
  {
    InstallerApp app;
    InstallerWindow::Create(package, &installed);
    app.Run();
  }
  return installed ? kExitInstalled : kExitFailed;
}

int main(int argc, char* argv[]) {
  try {
    if (argc == 3 && strcmp(argv[1], "-pkg") == 0) return InstallFromCommandLine(argv[2]);
    if (argc == 2 && argv[1][0] != '-') return InstallInWindow(argv[1]);
    std::string usage = InstallerText("Usage");
    fprintf(stderr, "%s\n", usage.c_str());
    return kExitUsage;
  } catch (const std::bad_alloc&) {
    fputs("Installer: out of memory\n", stderr);
    return kExitFailed;
  }
}
