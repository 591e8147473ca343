// What lies behind the event references: targets with their handler stacks,
// handlers, events with their parameters.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <cstdint>
#include <map>
#include <vector>

// The toolbox's own handling of a target, run after the installed handlers.
typedef OSStatus (*StandardHandlerProc)(EventHandlerCallRef callRef, EventRef event, void* owner);

struct OpaqueEventHandlerRef {
  OpaqueEventTargetRef* target = nullptr;  // null once the target has gone
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  bool removed = false;

  bool Wants(UInt32 eventClass, UInt32 eventKind) const;
};

struct OpaqueEventTargetRef {
  OpaqueEventTargetRef(StandardHandlerProc standard, void* owner);
  ~OpaqueEventTargetRef();
  OpaqueEventTargetRef(const OpaqueEventTargetRef&) = delete;
  OpaqueEventTargetRef& operator=(const OpaqueEventTargetRef&) = delete;

  uint64_t serial;
  std::vector<OpaqueEventHandlerRef*> handlers;  // newest first
  StandardHandlerProc standardHandler;
  void* owner;
  // Where unhandled command events go next: control → window → application.
  OpaqueEventTargetRef* parent = nullptr;
};

struct EventParameter {
  EventParamType type;
  std::vector<UInt8> bytes;
};

struct OpaqueEventRef {
  UInt32 eventClass;
  UInt32 eventKind;
  long retainCount = 1;
  std::map<EventParamName, EventParameter> parameters;
};

// A target by its serial, or null when it has gone.
OpaqueEventTargetRef* LiveTargetForSerial(uint64_t serial);

// Makes an event, sends it to a target and releases it again.
OSStatus SendNewEvent(UInt32 eventClass, UInt32 eventKind, EventTargetRef target,
                      const std::map<EventParamName, EventParameter>& parameters = {});
// A parameter holding one value of a plain type.
template <class T>
EventParameter MakeParameter(EventParamType type, const T& value) {
  EventParameter parameter{type, std::vector<UInt8>(sizeof(T))};
  __builtin_memcpy(parameter.bytes.data(), &value, sizeof(T));
  return parameter;
}
