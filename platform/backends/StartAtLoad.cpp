// Linked into the updater's executable only: before main runs, the backend
// that will show the program is chosen and started, so that every toolbox call
// from the first on, and every injected failure, meets it.
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "backends/BackendChoice.h"
#include "backends/headless/HeadlessBackend.h"
#include "backends/headless/LiveSummary.h"
#include "toolbox/Backend.h"

namespace {

void RecordExit(int status, void*) {
  auto* headless = dynamic_cast<HeadlessBackend*>(&CurrentBackend());
  if (headless == nullptr) return;
  // Open windows are left to the end of the process; the rest must be gone.
  headless->Record().Line("alive " + LiveSummary());
  headless->Record().Line("exit " + std::to_string(status));
}

struct StartAtLoad {
  StartAtLoad() {
    std::string why;
    if (!StartBackendFromSettings(&why)) {
      std::string line = "Update: " + why + "\n";
      if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
        // Nothing more can be said.
      }
      _exit(2);
    }
    on_exit(RecordExit, nullptr);
  }
} gStartAtLoad;

}  // namespace
