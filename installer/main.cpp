// The platform's installer: it opens an installer package and applies it to
// the game that the package's destination names.
//
//   Installer PACKAGE                         the installer's window
//   Installer -pkg PACKAGE [-allowUntrusted]  the form without one (CommandLine.h)
//   Installer --help | -h | --version
//
// The window's form exits with status 0 when the update was applied, else 1;
// 2 when no front end can show it.
#include <Carbon/Carbon.h>
#include <stdio.h>
#include <string.h>

#include <new>
#include <string>
#include <vector>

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

// The localized usage, on standard output when asked for, else on standard
// error for a command line that is not of the form.
static int Usage(FILE* stream, int status) {
  std::string usage = InstallerText("Usage");
  fprintf(stream, "%s\n", usage.c_str());
  return status;
}

int main(int argc, char* argv[]) {
  try {
    std::vector<std::string> arguments(argv + 1, argv + argc);
    if (arguments.size() == 1 && (arguments[0] == "--help" || arguments[0] == "-h"))
      return Usage(stdout, kExitInstalled);
    if (arguments.size() == 1 && arguments[0] == "--version") {
      printf("%s\n", InstallerVersionText().c_str());
      return kExitInstalled;
    }
    if (arguments.size() == 1 && !arguments[0].empty() && arguments[0][0] != '-')
      return InstallInWindow(arguments[0].c_str());
    bool allowUntrusted = false;
    const char* package = NULL;
    for (size_t i = 0; i < arguments.size(); ++i) {
      if (arguments[i] == "-allowUntrusted" && !allowUntrusted) {
        allowUntrusted = true;
      } else if (arguments[i] == "-pkg" && package == NULL && i + 1 < arguments.size()) {
        package = argv[1 + ++i];
      } else {
        return Usage(stderr, kExitUsage);
      }
    }
    if (package == NULL) return Usage(stderr, kExitUsage);
    return InstallFromCommandLine(package, allowUntrusted);
  } catch (const std::bad_alloc&) {
    fputs("Installer: out of memory\n", stderr);
    return kExitFailed;
  }
}
