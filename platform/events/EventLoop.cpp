// The application event loop, its quitting, and running it from inside a
// piece of work.
#include <Carbon/Carbon.h>

#include "events/InputSource.h"

namespace {
bool gQuitRequested = false;
// Stands in while no source is set, so gInput is never null.
InputSource gNone;
InputSource* gInput = &gNone;
}  // namespace

void SetEventLoopInput(InputSource* source) {
  gInput = source != nullptr ? source : &gNone;
}

OSStatus RunCurrentEventLoop(EventTimeout inTimeout) {
  if (gQuitRequested) return eventLoopQuitErr;
  if (inTimeout == kEventDurationNoWait) {
    gInput->PollInput();
  } else if (!gInput->WaitForInput()) {
    return eventLoopQuitErr;
  }
  return gQuitRequested ? eventLoopQuitErr : eventLoopTimedOutErr;
}

void RunApplicationEventLoop() {
  gQuitRequested = false;
  while (!gQuitRequested) {
    if (!gInput->WaitForInput()) break;
  }
  // Cleared on the way out too, or a later RunCurrentEventLoop would at once report a quit already
  // dealt with.
  gQuitRequested = false;
}

void QuitApplicationEventLoop() {
  // Repeated calls during one quit reach LoopQuit only once.
  if (gQuitRequested) return;
  gQuitRequested = true;
  gInput->LoopQuit();
}
