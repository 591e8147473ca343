// The application event loop and its quitting.
#include "toolbox/Backend.h"

namespace {
bool gQuitRequested = false;
}

void RunApplicationEventLoop() {
  gQuitRequested = false;
  while (!gQuitRequested) {
    if (!CurrentBackend().WaitForInput()) break;
  }
  gQuitRequested = false;
}

void QuitApplicationEventLoop() {
  if (gQuitRequested) return;
  gQuitRequested = true;
  CurrentBackend().LoopQuit();
}
