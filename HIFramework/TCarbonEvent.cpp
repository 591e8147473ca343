// The event wrapper: holding an event and reading and writing its parameters.
#include "TCarbonEvent.h"

// Keeps its own retain on the event from construction to destruction, so the reference outlives a
// release by another holder. The overloads fix the type code and size that match each C++ type and
// pass the platform's status back unchanged.
TCarbonEvent::TCarbonEvent(EventRef inEvent) : mEvent(inEvent) {
  RetainEvent(mEvent);
}

TCarbonEvent::~TCarbonEvent() {
  ReleaseEvent(mEvent);
}

OSStatus TCarbonEvent::GetParameter(EventParamName inName, UInt32* outValue) {
  return GetEventParameter(mEvent, inName, typeUInt32, nullptr, sizeof(UInt32), nullptr, outValue);
}

OSStatus TCarbonEvent::GetParameter(EventParamName inName, HICommandExtended* outValue) {
  return GetEventParameter(mEvent, inName, typeHICommand, nullptr, sizeof(HICommandExtended),
                           nullptr, outValue);
}

OSStatus TCarbonEvent::SetParameter(EventParamName inName, Point inValue) {
  return SetEventParameter(mEvent, inName, typeQDPoint, sizeof(Point), &inValue);
}
