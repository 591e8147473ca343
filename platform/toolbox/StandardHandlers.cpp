// The toolbox's standard handlers of windows and of the application.
#include "toolbox/StandardHandlers.h"

#include <cstddef>

#include "Faults.h"
#include "events/ApplicationTarget.h"
#include "events/EventModel.h"
#include "toolbox/WindowModel.h"

// The command a command event carries: read from the event itself, without
// a copy of the whole record (the standard handlers see every command).
static bool ReadCommandID(EventRef event, UInt32* commandID) {
  // The parameter is read without calling GetEventParameter, so the fault check under that name
  // has to be made here.
  if (FaultCheck("GetEventParameter") != noErr) return false;
  const EventParameter* parameter = event->parameters.Find(kEventParamDirectObject);
  // The data must be of the command type and long enough to reach the end of the command ID;
  // fields after it are not needed. Copying the bytes makes no demand on their alignment.
  if (parameter == nullptr || parameter->type != typeHICommand ||
      parameter->size < offsetof(HICommandExtended, commandID) + sizeof(UInt32))
    return false;
  __builtin_memcpy(commandID, parameter->Data() + offsetof(HICommandExtended, commandID),
                   sizeof(UInt32));
  return true;
}

OSStatus StandardWindowHandler(EventHandlerCallRef, EventRef event, void* owner) {
  auto* window = static_cast<WindowRef>(owner);
  // A window without the standard handler attribute leaves every event unhandled here.
  if ((window->attributes & kWindowStandardHandlerAttribute) == 0) return eventNotHandledErr;
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassWindow && kind == kEventWindowClose) {
    // The window must not be used after this call, so the handler returns at once.
    DisposeWindow(window);
    return noErr;
  }
  UInt32 commandID = 0;
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess &&
      ReadCommandID(event, &commandID) && commandID == kHICommandClose) {
    // The close command does not dispose of the window directly. It sends a close event to the
    // window's own target, so handlers there can take part, and the branch above does the disposal
    // when that event arrives here. The command counts as handled whatever comes of the event.
    SendNewEvent(kEventClassWindow, kEventWindowClose, &window->target,
                 {{kEventParamDirectObject, MakeParameter(typeWindowRef, window)}});
    return noErr;
  }
  return eventNotHandledErr;
}

OSStatus StandardApplicationHandler(EventHandlerCallRef, EventRef event, void*) {
  if (GetEventClass(event) != kEventClassCommand) return eventNotHandledErr;
  UInt32 commandID = 0;
  if (!ReadCommandID(event, &commandID)) return eventNotHandledErr;
  // Only Quit and About are answered here; other commands are reported as not handled.
  bool known = commandID == kHICommandQuit || commandID == kHICommandAbout;
  if (!known) return eventNotHandledErr;
  if (GetEventKind(event) == kEventCommandUpdateStatus) {
    // The null menu means the whole menu bar, so each item carrying the command is enabled, in
    // whichever menu it sits.
    EnableMenuCommand(nullptr, commandID);
    return noErr;
  }
  // Both commands act only on a process event; other command events are left unhandled.
  if (GetEventKind(event) != kEventCommandProcess) return eventNotHandledErr;
  if (commandID == kHICommandQuit) {
    QuitApplicationEventLoop();
  } else {
    ShowStandardAboutBox();
  }
  return noErr;
}
