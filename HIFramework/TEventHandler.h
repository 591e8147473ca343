// The base of every object that receives Carbon events: it owns one platform
// handler, installed lazily on the object's target, and hands every event
// that arrives to its virtual HandleEvent.
#pragma once

#include <Carbon/Carbon.h>

class TCarbonEvent;

class TEventHandler {
 public:
  TEventHandler();
  virtual ~TEventHandler();

  virtual OSStatus HandleEvent(EventHandlerCallRef inCallRef, TCarbonEvent& inEvent) = 0;
  virtual EventTargetRef GetEventTarget() = 0;

 protected:
  OSStatus RegisterForEvents(UInt32 inNumEvents, const EventTypeSpec* inList);
  EventHandlerRef GetEventHandler();

 private:
  static OSStatus EventHandler(EventHandlerCallRef inCallRef, EventRef inEvent, void* inUserData);
  static EventHandlerUPP GetEventHandlerProc() {
    static EventHandlerUPP sHandlerProc = nullptr;
    if (sHandlerProc == nullptr) sHandlerProc = NewEventHandlerUPP(EventHandler);
    return sHandlerProc;
  }

  EventHandlerRef mHandler;
};
