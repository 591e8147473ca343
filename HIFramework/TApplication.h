// The application object: takes command events on the application target and
// installs the menu bar from a nib.
#pragma once

#include "TEventHandler.h"

class TApplication : public TEventHandler {
 public:
  TApplication(CFStringRef inMenuBarName, CFStringRef inNibName);
  virtual ~TApplication();

  virtual OSStatus HandleEvent(EventHandlerCallRef inCallRef, TCarbonEvent& inEvent) override;
  virtual EventTargetRef GetEventTarget() override;
  virtual void Run();
  virtual void Activated();
  virtual void Deactivated();
  virtual bool UpdateCommandStatus(const HICommandExtended& inCommand);
  virtual bool HandleCommand(const HICommandExtended& inCommand);

 protected:
  OSStatus Init(CFStringRef inMenuBarName, CFStringRef inNibName);
};
