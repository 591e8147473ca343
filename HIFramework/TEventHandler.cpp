// The handler base: lazy installation, registration and the one delivery procedure.
#include "TEventHandler.h"

#include "TCarbonEvent.h"

TEventHandler::TEventHandler() : mHandler(nullptr) {}

TEventHandler::~TEventHandler() {
  if (mHandler != nullptr) RemoveEventHandler(mHandler);
}

OSStatus TEventHandler::RegisterForEvents(UInt32 inNumEvents, const EventTypeSpec* inList) {
  return AddEventTypesToHandler(GetEventHandler(), inNumEvents, inList);
}

EventHandlerRef TEventHandler::GetEventHandler() {
  if (mHandler == nullptr) {
    InstallEventHandler(GetEventTarget(), GetEventHandlerProc(), 0, nullptr, this, &mHandler);
  }
  return mHandler;
}

// The one procedure through which the platform reaches every handler object.
// The object may delete itself inside HandleEvent (a window that closes), so
// nothing here touches it afterwards.
OSStatus TEventHandler::EventHandler(EventHandlerCallRef inCallRef, EventRef inEvent,
                                     void* inUserData) {
  TCarbonEvent event(inEvent);
  return static_cast<TEventHandler*>(inUserData)->HandleEvent(inCallRef, event);
}
