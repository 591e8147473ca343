// The application object: its start from a nib and its command dispatch.
#include "TApplication.h"

#include "TCarbonEvent.h"
#include "TNib.h"

// Registers for command events on the application target, then takes the menu bar from a nib that
// stays open just for the length of Init. A command that arrives later reaches the virtual
// HandleCommand through HandleEvent, and its bool becomes the event's status: true ends the event,
// false lets the platform try the next handler. Run hands control to the platform's loop, which
// delivers those events.
TApplication::TApplication(CFStringRef inMenuBarName, CFStringRef inNibName) {
  Init(inMenuBarName, inNibName);
}

TApplication::~TApplication() {}

OSStatus TApplication::Init(CFStringRef inMenuBarName, CFStringRef inNibName) {
  static const EventTypeSpec kEvents[] = {{kEventClassCommand, kEventCommandProcess}};
  TNib nib;

  OSStatus status = RegisterForEvents(GetEventTypeCount(kEvents), kEvents);
  if (status != noErr) return status;
  status = nib.Init(inNibName);
  if (status != noErr) return status;
  return nib.SetMenuBar(inMenuBarName);
}

OSStatus TApplication::HandleEvent(EventHandlerCallRef inCallRef, TCarbonEvent& inEvent) {
  if (inEvent.GetClass() != kEventClassCommand) return eventNotHandledErr;

  // Zeroed first, so a parameter that can't be read gives command ID 0 rather than stack garbage.
  HICommandExtended command = {};
  inEvent.GetParameter(kEventParamDirectObject, &command);
  switch (inEvent.GetKind()) {
    case kEventCommandProcess:
      return HandleCommand(command) ? noErr : eventNotHandledErr;
    case kEventCommandUpdateStatus:
      return UpdateCommandStatus(command) ? noErr : eventNotHandledErr;
    default:
      return eventNotHandledErr;
  }
}

EventTargetRef TApplication::GetEventTarget() {
  return GetApplicationEventTarget();
}

void TApplication::Run() {
  RunApplicationEventLoop();
}

void TApplication::Activated() {}

void TApplication::Deactivated() {}

bool TApplication::UpdateCommandStatus(const HICommandExtended&) {
  return false;
}

bool TApplication::HandleCommand(const HICommandExtended&) {
  return false;
}
