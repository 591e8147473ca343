// The toolbox's standard handlers of windows and of the application.
#include "toolbox/StandardHandlers.h"

#include "events/ApplicationTarget.h"
#include "toolbox/WindowModel.h"

static bool ReadCommand(EventRef event, HICommandExtended* command) {
  return GetEventParameter(event, kEventParamDirectObject, typeHICommand, nullptr, sizeof *command,
                           nullptr, command) == noErr;
}

OSStatus StandardWindowHandler(EventHandlerCallRef, EventRef event, void* owner) {
  auto* window = static_cast<WindowRef>(owner);
  if ((window->attributes & kWindowStandardHandlerAttribute) == 0) return eventNotHandledErr;
  UInt32 eventClass = GetEventClass(event), kind = GetEventKind(event);
  if (eventClass == kEventClassWindow && kind == kEventWindowClose) {
    DisposeWindow(window);
    return noErr;
  }
  HICommandExtended command{};
  if (eventClass == kEventClassCommand && kind == kEventCommandProcess &&
      ReadCommand(event, &command) && command.commandID == kHICommandClose) {
    SendNewEvent(kEventClassWindow, kEventWindowClose, &window->target,
                 {{kEventParamDirectObject, MakeParameter(typeWindowRef, window)}});
    return noErr;
  }
  return eventNotHandledErr;
}

OSStatus StandardApplicationHandler(EventHandlerCallRef, EventRef event, void*) {
  if (GetEventClass(event) != kEventClassCommand) return eventNotHandledErr;
  HICommandExtended command{};
  if (!ReadCommand(event, &command)) return eventNotHandledErr;
  bool known = command.commandID == kHICommandQuit || command.commandID == kHICommandAbout;
  if (!known) return eventNotHandledErr;
  if (GetEventKind(event) == kEventCommandUpdateStatus) {
    EnableMenuCommand(nullptr, command.commandID);
    return noErr;
  }
  if (GetEventKind(event) != kEventCommandProcess) return eventNotHandledErr;
  if (command.commandID == kHICommandQuit) {
    QuitApplicationEventLoop();
  } else {
    ShowStandardAboutBox();
  }
  return noErr;
}
