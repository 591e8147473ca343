// One window taken from a nib. The object lives on the heap and owns itself
// and its window: when the window is closed it hides it and deletes itself,
// and its destructor disposes the window.
#pragma once

#include "TEventHandler.h"

class TWindow : public TEventHandler {
 public:
  TWindow(CFStringRef inWindowName, CFStringRef inNibName);
  virtual ~TWindow();

  virtual OSStatus HandleEvent(EventHandlerCallRef inCallRef, TCarbonEvent& inEvent) override;
  virtual EventTargetRef GetEventTarget() override;
  virtual void Show();
  virtual void Hide() { HideWindow(mWindow); }
  virtual void Close();
  virtual void Draw() {}
  virtual void Activated() {}
  virtual void Deactivated() {}
  virtual void Moved() {}
  virtual void Resized() {}
  virtual Point GetIdealSize();
  virtual Point GetMinimumSize();
  virtual Point GetMaximumSize();
  virtual bool UpdateCommandStatus(const HICommandExtended& inCommand);
  virtual bool HandleCommand(const HICommandExtended& inCommand);

  WindowRef GetWindowRef() const { return mWindow; }

 protected:
  OSStatus Init(CFStringRef inWindowName, CFStringRef inNibName);
  OSStatus Init(WindowRef inWindow);

  WindowRef mWindow;

 private:
  OSStatus HandleBoundsChanged(TCarbonEvent& inEvent);
  OSStatus AnswerSize(TCarbonEvent& inEvent, Point inSize);
};
