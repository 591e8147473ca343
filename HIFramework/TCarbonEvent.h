// The scoped view of one event: retained while the handler runs, with typed
// access to the parameters the framework reads and writes.
#pragma once

#include <Carbon/Carbon.h>

class TCarbonEvent {
 public:
  explicit TCarbonEvent(EventRef inEvent);
  virtual ~TCarbonEvent();

  EventRef GetEventRef() const { return mEvent; }
  UInt32 GetClass() const { return GetEventClass(mEvent); }
  UInt32 GetKind() const { return GetEventKind(mEvent); }

  OSStatus GetParameter(EventParamName inName, UInt32* outValue);
  OSStatus GetParameter(EventParamName inName, HICommandExtended* outValue);
  OSStatus SetParameter(EventParamName inName, Point inValue);

 private:
  TCarbonEvent(const TCarbonEvent&) = delete;
  TCarbonEvent& operator=(const TCarbonEvent&) = delete;

  EventRef mEvent;
};
