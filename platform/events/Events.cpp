// Events: making, retaining and releasing them, and their parameters.
#include <algorithm>
#include <cstring>
#include <new>

#include "Counters.h"
#include "Faults.h"
#include "events/EventModel.h"

// The count of outstanding retains, touched on every delivery: found when
// the first event is made, and at hand from then on (no event can be
// retained or released before one is made).
static long* gEventRetains = nullptr;

static long& EventRetains() {
  return *gEventRetains;
}

OSStatus CreateEvent(CFAllocatorRef, UInt32 eventClass, UInt32 eventKind, EventTime,
                     EventAttributes, EventRef* outEvent) {
  if (outEvent == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("CreateEvent")) return status;
  if (gEventRetains == nullptr) gEventRetains = CounterSlot("event retains");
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

// Kept out of line, so that a release (every delivery makes one) stays small
// enough to be inlined where it is made.
[[gnu::noinline]] static void FreeEvent(EventRef event) {
  delete event;
}

void ReleaseEvent(EventRef event) {
  if (event == nullptr) return;
  --EventRetains();
  if (--event->retainCount == 0 && !event->walked) FreeEvent(event);
}

UInt32 GetEventClass(EventRef event) {
  return event == nullptr ? 0 : event->eventClass;
}

UInt32 GetEventKind(EventRef event) {
  return event == nullptr ? 0 : event->eventKind;
}

[[gnu::noinline]] static void CopyBytes(void* to, const void* from, size_t count) {
  std::memcpy(to, from, count);
}

OSStatus GetEventParameter(EventRef event, EventParamName name, EventParamType desiredType,
                           EventParamType* outActualType, UInt32 bufferSize, UInt32* outActualSize,
                           void* outData) {
  if (event == nullptr) return paramErr;
  if (OSStatus status = FaultCheck("GetEventParameter")) return status;
  const EventParameter* parameter = event->parameters.Find(name);
  if (parameter == nullptr) return eventParameterNotFoundErr;
  if (desiredType != '****' && desiredType != parameter->type) return eventParameterNotFoundErr;
  if (outActualType != nullptr) *outActualType = parameter->type;
  if (outActualSize != nullptr) *outActualSize = parameter->size;
  if (outData != nullptr) {
    UInt32 count = std::min(parameter->size, bufferSize);
    // A command record, read on every delivery: a copy of known size.
    if (count == sizeof(HICommandExtended)) {
      __builtin_memcpy(outData, parameter->Data(), sizeof(HICommandExtended));
    } else {
      CopyBytes(outData, parameter->Data(), count);
    }
  }
  return noErr;
}

OSStatus SetEventParameter(EventRef event, EventParamName name, EventParamType type, UInt32 size,
                           const void* data) {
  if (event == nullptr || (size > 0 && data == nullptr)) return paramErr;
  if (OSStatus status = FaultCheck("SetEventParameter")) return status;
  try {
    EventParameter& parameter = event->parameters.Set(name);
    parameter.Assign(data, size);
    parameter.type = type;
  } catch (const std::bad_alloc&) {
    return memFullErr;
  }
  return noErr;
}
