// Linked into the updater's executable only: before main runs, the backend
// that will show the program is chosen and started, so that every toolbox call
// from the first on, and every injected failure, meets it.
#include <unistd.h>

#include <string>

#include "backends/Foreground.h"

namespace {

struct StartAtLoad {
  StartAtLoad() {
    std::string why;
    if (!StartForeground(&why)) {
      std::string line = ProgramName() + ": " + why + "\n";
      if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nothing more can be said.
      }
      _exit(2);
    }
  }
} gStartAtLoad;

}  // namespace
