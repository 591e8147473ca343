// Events: making, retaining and releasing them, and their parameters.
#include <algorithm>
#include <cstring>

#include "Counters.h"
#include "Faults.h"
#include "events/EventModel.h"

// Touched on every delivery: kept at hand.
static long& EventRetains() {
  static long& retains = *CounterSlot("event retains");
  return retains;
}

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 eventKind, EventTime,
                     EventAttributes, EventRef* outEvent) {
  if (outEvent == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("CreateEvent")) return status;
  auto* event = new OpaqueEventRef;
  event->eventClass = eventClass;
  event->eventKind = eventKind;
  ++EventRetains();
  *outEvent = event;
  return noErr;
}

EventRef RetainEvent(EventRef event) {
  if (event == nullptr) return nullptr;
  ++event->retainCount;
  ++EventRetains();
  return event;
}

void ReleaseEvent(EventRef event) {
  if (event == nullptr) return;
  --EventRetains();
  if (--event->retainCount == 0) delete event;
}

UInt32 GetEventClass(EventRef event) {
  return event == nullptr ? 0 : event->eventClass;
}

UInt32 GetEventKind(EventRef event) {
  return event == nullptr ? 0 : event->eventKind;
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData) {
  if (event == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("GetEventParameter")) return status;
  auto found = event->parameters.find(name);
  if (found == event->parameters.end()) return eventParameterNotFoundErr;
  const EventParameter& parameter = found->second;
  if (desiredType != '****' && desiredType != parameter.type) return eventParameterNotFoundErr;
  if (outActualType != nullptr) *outActualType = parameter.type;
  UInt32 size = static_cast<UInt32>(parameter.bytes.size());
  if (outActualSize != nullptr) *outActualSize = size;
  if (outData != nullptr) std::memcpy(outData, parameter.bytes.data(), std::min(size, bufferSize));
  return noErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data) {
  if (event == nullptr || (size > 0 && data == nullptr)) return paramErr;
  if (OSStatus status = FaultCheck("SetEventParameter")) return status;
  EventParameter& parameter = event->parameters[name];
  parameter.type = type;
  const auto* bytes = static_cast<const UInt8*>(data);
  parameter.bytes.assign(bytes, bytes + size);
  return noErr;
}
