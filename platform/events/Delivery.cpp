// The walk of one delivery over handlers, standard handlers and parents.
#include "events/Delivery.h"

#include <new>
#include <vector>

namespace {

// One place the walk may call: an installed handler (serial 0), or a
// target's standard handler (the target also named by its serial, since it
// may go during the walk).
struct Step {
  void* at;
  uint64_t targetSerial;
};

// The steps of one walk. A delivery is made for every click and command, so
// the usual short chain lives inside the walk itself, on the stack; only a
// chain longer than that spills its remainder onto the heap.
class StepList {
 public:
  // The inline steps are left unset: a walk writes each before it reads it.
  StepList() {}
  size_t size() const { return mCount; }
  const Step& operator[](size_t index) const {
    return index < kInline ? mInline[index] : mSpill[index - kInline];
  }
  // False when memory ran out. The step's fields are written one by one, as
  // the walk reads them: a step copied whole from a temporary written field
  // by field would make the processor wait for the two writes to land
  // before it could read them as one.
  bool push_back(void* at, uint64_t targetSerial) {
    if (mCount < kInline) {
      mInline[mCount].at = at;
      mInline[mCount].targetSerial = targetSerial;
      ++mCount;
      return true;
    }
    try {
      mSpill.push_back(Step{at, targetSerial});
    } catch (const std::bad_alloc&) {
      return false;
    }
    ++mCount;
    return true;
  }

 private:
  static constexpr size_t kInline = 24;
  Step mInline[kInline];
  size_t mCount = 0;
  std::vector<Step> mSpill;
};

struct Walk {
  explicit Walk(EventRef inEvent) : event(inEvent), targetsGone(gTargetsGone) {}
  EventRef event;
  // While no target has gone since the walk began, the targets it holds are
  // the live ones it found.
  uint64_t targetsGone;
  StepList steps;
};

int gDeliveryDepth = 0;
std::vector<OpaqueEventHandlerRef*> gPendingFree;

bool Propagates(UInt32 eventClass) {
  return eventClass == kEventClassCommand;
}

bool AddTargetSteps(Walk& walk, OpaqueEventTargetRef* target) {
  UInt32 eventClass = walk.event->eventClass;
  UInt32 eventKind = walk.event->eventKind;
  for (OpaqueEventHandlerRef* handler : target->handlers) {
    if (handler->Wants(eventClass, eventKind) && !walk.steps.push_back(handler, 0)) return false;
  }
  if (target->standardHandler != nullptr) return walk.steps.push_back(target, target->serial);
  return true;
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
    if (step.targetSerial == 0) {
      auto* handler = static_cast<OpaqueEventHandlerRef*>(step.at);
      if (handler->removed || handler->target == nullptr) continue;
      status = handler->proc(&callRef, walk.event, handler->userData);
    } else {
      OpaqueEventTargetRef* target = walk.targetsGone == gTargetsGone
                                         ? static_cast<OpaqueEventTargetRef*>(step.at)
                                         : LiveTargetForSerial(step.targetSerial);
      if (target == nullptr) continue;
      status = target->standardHandler(&callRef, walk.event, target->owner);
    }
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

OSStatus DeliverEvent(EventRef event, EventTargetRef target) {
  Walk walk(event);
  for (OpaqueEventTargetRef* at = target; at != nullptr; at = at->parent) {
    if (!AddTargetSteps(walk, at)) return memFullErr;
    if (!Propagates(event->eventClass)) break;
  }
  // The walk holds the event while it runs, so a handler that releases the
  // sender's reference cannot free it under the walk. The hold is taken and
  // given back here, so it never shows among the outstanding retains.
  ++event->retainCount;
  ++gDeliveryDepth;
  OSStatus status = Continue(walk, 0);
  if (--gDeliveryDepth == 0) {
    for (OpaqueEventHandlerRef* handler : gPendingFree) delete handler;
    gPendingFree.clear();
  }
  if (--event->retainCount == 0) delete event;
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
                      std::initializer_list<std::pair<EventParamName, EventParameter>> parameters) {
  EventRef event = nullptr;
  OSStatus status = CreateEvent(nullptr, eventClass, eventKind, 0, kEventAttributeNone, &event);
  if (status != noErr) return status;
  try {
    for (const auto& [name, parameter] : parameters) event->parameters.Set(name) = parameter;
  } catch (const std::bad_alloc&) {
    ReleaseEvent(event);
    return memFullErr;
  }
  status = SendEventToEventTarget(event, target);
  ReleaseEvent(event);
  return status;
}
