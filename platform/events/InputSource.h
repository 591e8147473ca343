// What the application event loop waits on. The loop belongs to the event
// floor and knows no front end: the toolbox hands it the running backend,
// which is an input source, as the backend is installed.
#pragma once

class InputSource {
 public:
  virtual ~InputSource() = default;
  // Waits for the next input and hands it on. Answers false when no input
  // can come any more: the loop then ends.
  virtual bool WaitForInput() { return false; }
  // Hands on the input already waiting, without waiting for more.
  virtual void PollInput() {}
  // The event loop was quit.
  virtual void LoopQuit() {}
};

// The source the event loop waits on from now on; null for none (the loop
// then ends at once, as with no input to come).
void SetEventLoopInput(InputSource* source);
