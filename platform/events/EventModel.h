// What lies behind the event references: targets with their handler stacks,
// handlers, events with their parameters.
#pragma once

#include <Carbon/CarbonEvents.h>

#include <cstdint>
#include <initializer_list>
#include <utility>
#include <vector>

// The toolbox's own handling of a target, run after the installed handlers.
typedef OSStatus (*StandardHandlerProc)(EventHandlerCallRef callRef, EventRef event, void* owner);

struct OpaqueEventHandlerRef {
  OpaqueEventTargetRef* target = nullptr;  // null once the target has gone
  EventHandlerUPP proc = nullptr;
  void* userData = nullptr;
  std::vector<EventTypeSpec> types;
  bool removed = false;

  bool Wants(UInt32 eventClass, UInt32 eventKind) const {
    for (const EventTypeSpec& type : types)
      if (type.eventKind == eventKind && type.eventClass == eventClass) return true;
    return false;
  }
};

// What a delivery to a target calls, kept for the next one (Delivery.cpp).
struct DeliveryRoute;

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
  // Set as the target is made, before any event is sent to it, and kept.
  OpaqueEventTargetRef* parent = nullptr;
  // The route of the last kind of event sent to it; its own.
  DeliveryRoute* route = nullptr;
};

// One parameter's type and bytes. The toolbox's own records (a command, a
// window, a point) fit inline; a larger value goes to the heap.
struct EventParameter {
  EventParamType type = 0;
  UInt32 size = 0;
  UInt8 small[24];
  std::vector<UInt8> large;

  const UInt8* Data() const { return size <= sizeof small ? small : large.data(); }
  // May throw std::bad_alloc for a large value.
  void Assign(const void* data, UInt32 count) {
    if (count <= sizeof small) {
      large.clear();
      if (count > 0) __builtin_memcpy(small, data, count);
    } else {
      const auto* bytes = static_cast<const UInt8*>(data);
      large.assign(bytes, bytes + count);
    }
    size = count;
  }
};

// An event's parameters: it has one to three, so they sit in a short table
// inside the event, searched in order; more go to the heap.
class EventParameterTable {
 public:
  const EventParameter* Find(EventParamName name) const {
    for (size_t i = 0; i < mCount; ++i)
      if (mNames[i] == name) return &mInline[i];
    for (const auto& [other, parameter] : mMore)
      if (other == name) return &parameter;
    return nullptr;
  }
  // The parameter of that name, added when there is none; may throw
  // std::bad_alloc.
  EventParameter& Set(EventParamName name) {
    if (const EventParameter* found = Find(name)) return const_cast<EventParameter&>(*found);
    if (mCount < kInline) {
      mNames[mCount] = name;
      return mInline[mCount++];
    }
    mMore.emplace_back(name, EventParameter{});
    return mMore.back().second;
  }

 private:
  static constexpr size_t kInline = 3;
  size_t mCount = 0;
  EventParamName mNames[kInline];
  EventParameter mInline[kInline];
  std::vector<std::pair<EventParamName, EventParameter>> mMore;
};

struct OpaqueEventRef {
  UInt32 eventClass;
  UInt32 eventKind;
  long retainCount = 1;
  // While a delivery walks it, its last release leaves it to the walk to free.
  bool walked = false;
  EventParameterTable parameters;
};

// Counts what the routes of deliveries rest on: a handler installed, removed
// or given other types, a target gone. A route made since it last changed
// still holds.
extern uint64_t gRouteChanges;

// A target by its serial, or null when it has gone.
OpaqueEventTargetRef* LiveTargetForSerial(uint64_t serial);
// How many targets have gone so far: while it stays the same, a target seen
// alive is still alive, with no need to look it up by its serial.
extern uint64_t gTargetsGone;

// Makes an event, sends it to a target and releases it again.
OSStatus SendNewEvent(
    UInt32 eventClass, UInt32 eventKind, EventTargetRef target,
    std::initializer_list<std::pair<EventParamName, EventParameter>> parameters = {});
// A parameter holding one value of a plain type (a reference, such as a
// WindowRef, is one: its bytes are the value).
template <class T>
EventParameter MakeParameter(EventParamType type, const T& value) {
  constexpr size_t kSize = sizeof(T);  // NOLINT(bugprone-sizeof-expression)
  static_assert(kSize <= sizeof(EventParameter::small), "a value the toolbox sends inline");
  EventParameter parameter;
  parameter.type = type;
  parameter.Assign(&value, kSize);
  return parameter;
}
