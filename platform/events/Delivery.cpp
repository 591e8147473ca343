#include "events/Delivery.h"

#include <vector>

namespace {

// One place the walk may call: an installed handler, or a target's standard
// handler (the target named by its serial, since it may go during the walk).
struct Step {
  OpaqueEventHandlerRef* handler;
  uint64_t targetSerial;
};

struct Walk {
  EventRef event;
  std::vector<Step> steps;
};

int gDeliveryDepth = 0;
std::vector<OpaqueEventHandlerRef*> gPendingFree;

bool Propagates(UInt32 eventClass) {
  return eventClass == kEventClassCommand;
}

void AddTargetSteps(Walk& walk, OpaqueEventTargetRef* target) {
  UInt32 eventClass = walk.event->eventClass;
  UInt32 eventKind = walk.event->eventKind;
  for (OpaqueEventHandlerRef* handler : target->handlers) {
    if (handler->Wants(eventClass, eventKind)) walk.steps.push_back({handler, 0});
  }
  if (target->standardHandler != nullptr) walk.steps.push_back({nullptr, target->serial});
}

}  // namespace

struct OpaqueEventHandlerCallRef {
  Walk* walk;
  size_t next;
};

static OSStatus Continue(Walk& walk, size_t from) {
  for (size_t i = from; i < walk.steps.size(); ++i) {
    OpaqueEventHandlerCallRef callRef{&walk, i + 1};
    const Step& step = walk.steps[i];
    OSStatus status;
    if (step.handler != nullptr) {
      if (step.handler->removed || step.handler->target == nullptr) continue;
      status = step.handler->proc(&callRef, walk.event, step.handler->userData);
    } else {
      OpaqueEventTargetRef* target = LiveTargetForSerial(step.targetSerial);
      if (target == nullptr) continue;
      status = target->standardHandler(&callRef, walk.event, target->owner);
    }
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

OSStatus DeliverEvent(EventRef event, EventTargetRef target) {
  Walk walk{event, {}};
  for (OpaqueEventTargetRef* at = target; at != nullptr; at = at->parent) {
    AddTargetSteps(walk, at);
    if (!Propagates(event->eventClass)) break;
  }
  RetainEvent(event);
  ++gDeliveryDepth;
  OSStatus status = Continue(walk, 0);
  if (--gDeliveryDepth == 0) {
    for (OpaqueEventHandlerRef* handler : gPendingFree) delete handler;
    gPendingFree.clear();
  }
  ReleaseEvent(event);
  return status;
}

void FreeWhenNoDelivery(OpaqueEventHandlerRef* handler) {
  if (gDeliveryDepth == 0) {
    delete handler;
  } else {
    gPendingFree.push_back(handler);
  }
}

OSStatus CallNextEventHandler(EventHandlerCallRef callRef, EventRef event) {
  if (callRef == nullptr || callRef->walk == nullptr || event != callRef->walk->event)
    return paramErr;
  return Continue(*callRef->walk, callRef->next);
}

OSStatus SendEventToEventTarget(EventRef event, EventTargetRef target) {
  if (event == nullptr || target == nullptr) return paramErr;
  return DeliverEvent(event, target);
}

OSStatus SendNewEvent(UInt32 eventClass, UInt32 eventKind, EventTargetRef target,
                      const std::map<EventParamName, EventParameter>& parameters) {
  EventRef event = nullptr;
  OSStatus status = CreateEvent(nullptr, eventClass, eventKind, 0, kEventAttributeNone, &event);
  if (status != noErr) return status;
  event->parameters = parameters;
  status = SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return status;
}
