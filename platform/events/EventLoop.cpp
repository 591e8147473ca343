// The application event loop, its quitting, and running it from inside a
// piece of work.
#include "toolbox/Backend.h"

namespace {
bool gQuitRequested = false;
}

OSStatus RunCurrentEventLoop(EventTimeout inTimeout) {
  if (gQuitRequested) return eventLoopQuitErr;
  if (inTimeout == kEventDurationNoWait) {
    CurrentBackend().PollInput();
  } else if (!CurrentBackend().WaitForInput()) {
    return eventLoopQuitErr;
  }
  return gQuitRequested ? eventLoopQuitErr : eventLoopTimedOutErr;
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
