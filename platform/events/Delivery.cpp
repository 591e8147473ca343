// The walk of one delivery over handlers, standard handlers and parents.
#include "events/Delivery.h"

#include <new>
#include <vector>

// The steps a delivery of one kind of event to one target takes: the
// handlers that want it, newest first, and the standard handler, of the
// target and then, for a command, of each parent. A delivery is made for
// every click and command, so the target keeps the route of the last kind
// it was sent, for the next event of that kind, until a handler is
// installed, removed or given other types, or a target goes. A walk keeps
// to the route as it was when it began: one a walk still follows is never
// changed, only left for a new one and freed once no delivery runs.
struct DeliveryRoute {
  // One place the walk may call: an installed handler (serial 0), or a
  // target's standard handler (the target also named by its serial, since
  // it may go during the walk). What it calls, with what, is copied in: while
  // nothing has changed since the route was made, that is what to call.
  struct Step {
    EventHandlerProcPtr proc;
    void* userData;
    void* at;
    uint64_t targetSerial;
  };

  UInt32 eventClass = 0;
  UInt32 eventKind = 0;
  uint64_t made = 0;  // gRouteChanges when it was made; never 0 once made
  // The depth of the outermost delivery that follows it; 0 while none does.
  int inUse = 0;
  std::vector<Step> steps;
};

uint64_t gRouteChanges = 1;

namespace {

int gDeliveryDepth = 0;
// What is freed once no delivery runs: removed handlers, retired routes.
std::vector<OpaqueEventHandlerRef*> gPendingFree;
std::vector<DeliveryRoute*> gRetiredRoutes;
bool gFreeLater = false;  // either holds something

[[gnu::noinline]] void FreeWhatWaited() {
  for (OpaqueEventHandlerRef* handler : gPendingFree) delete handler;
  gPendingFree.clear();
  for (DeliveryRoute* retired : gRetiredRoutes) delete retired;
  gRetiredRoutes.clear();
  gFreeLater = false;
}

bool Propagates(UInt32 eventClass) {
  return eventClass == kEventClassCommand;
}

// Makes route the steps of the event to the target; false when memory ran
// out.
bool Fill(DeliveryRoute& route, EventRef event, OpaqueEventTargetRef* target) {
  UInt32 eventClass = event->eventClass;
  UInt32 eventKind = event->eventKind;
  route.made = 0;
  route.steps.clear();
  try {
    for (OpaqueEventTargetRef* at = target; at != nullptr; at = at->parent) {
      for (OpaqueEventHandlerRef* handler : at->handlers) {
        if (handler->Wants(eventClass, eventKind))
          route.steps.push_back(DeliveryRoute::Step{handler->proc, handler->userData, handler, 0});
      }
      if (at->standardHandler != nullptr)
        route.steps.push_back(DeliveryRoute::Step{at->standardHandler, at->owner, at, at->serial});
      if (!Propagates(eventClass)) break;
    }
  } catch (const std::bad_alloc&) {
    return false;
  }
  route.eventClass = eventClass;
  route.eventKind = eventKind;
  route.made = gRouteChanges;
  return true;
}

// Makes the target's route for the event anew; null when memory ran out.
// Out of line, so that a delivery on a route already made stays small.
[[gnu::noinline]] DeliveryRoute* MakeRoute(EventRef event, OpaqueEventTargetRef* target) {
  DeliveryRoute* route = target->route;
  if (route == nullptr || route->inUse != 0) {
    auto* fresh = new (std::nothrow) DeliveryRoute;
    if (fresh == nullptr) return nullptr;
    RetireRoute(route);
    target->route = route = fresh;
  }
  return Fill(*route, event, target) ? route : nullptr;
}

// The target's route for the event, made or made again as needed; null when
// memory ran out.
DeliveryRoute* RouteFor(EventRef event, OpaqueEventTargetRef* target) {
  DeliveryRoute* route = target->route;
  if (route != nullptr && route->made == gRouteChanges && route->eventClass == event->eventClass &&
      route->eventKind == event->eventKind)
    return route;
  return MakeRoute(event, target);
}

struct Walk {
  EventRef event;
  const DeliveryRoute* route;
  // While no target has gone since the walk began, the targets its route
  // holds are the live ones it found.
  uint64_t targetsGone;
};

}  // namespace

struct OpaqueEventHandlerCallRef {
  Walk* walk;
  size_t next;
};

// A step's call once something has changed since its route was made: its
// handler may have been removed, its target may have gone.
static bool CallChecked(const Walk& walk, const DeliveryRoute::Step& step,
                        OpaqueEventHandlerCallRef* callRef, OSStatus* status) {
  if (step.targetSerial == 0) {
    auto* handler = static_cast<OpaqueEventHandlerRef*>(step.at);
    if (handler->removed || handler->target == nullptr) return false;
    *status = handler->proc(callRef, walk.event, handler->userData);
    return true;
  }
  OpaqueEventTargetRef* target = walk.targetsGone == gTargetsGone
                                     ? static_cast<OpaqueEventTargetRef*>(step.at)
                                     : LiveTargetForSerial(step.targetSerial);
  if (target == nullptr) return false;
  *status = target->standardHandler(callRef, walk.event, target->owner);
  return true;
}

static OSStatus Continue(Walk& walk, size_t from) {
  const DeliveryRoute& route = *walk.route;
  for (size_t i = from; i < route.steps.size(); ++i) {
    OpaqueEventHandlerCallRef callRef{&walk, i + 1};
    const DeliveryRoute::Step& step = route.steps[i];
    OSStatus status;
    if (route.made == gRouteChanges) {
      status = step.proc(&callRef, walk.event, step.userData);
    } else if (!CallChecked(walk, step, &callRef, &status)) {
      continue;
    }
    if (status != eventNotHandledErr) return status;
  }
  return eventNotHandledErr;
}

OSStatus DeliverEvent(EventRef event, EventTargetRef target) {
  DeliveryRoute* route = RouteFor(event, target);
  if (route == nullptr) return memFullErr;
  ++gDeliveryDepth;
  bool outermost = route->inUse == 0;
  if (outermost) route->inUse = gDeliveryDepth;
  // A handler that releases the sender's reference cannot free the event
  // under the walk: the walk frees it once it is done.
  bool walkedAlready = event->walked;
  event->walked = true;
  Walk walk{event, route, gTargetsGone};
  OSStatus status = Continue(walk, 0);
  event->walked = walkedAlready;
  if (outermost) route->inUse = 0;
  if (--gDeliveryDepth == 0 && gFreeLater) FreeWhatWaited();
  if (!walkedAlready && event->retainCount == 0) delete event;
  return status;
}

void FreeWhenNoDelivery(OpaqueEventHandlerRef* handler) {
  if (gDeliveryDepth == 0) {
    delete handler;
  } else {
    gPendingFree.push_back(handler);
    gFreeLater = true;
  }
}

void RetireRoute(DeliveryRoute* route) {
  if (route == nullptr) return;
  if (route->inUse == 0) {
    delete route;
    return;
  }
  try {
    gRetiredRoutes.push_back(route);
    gFreeLater = true;
  } catch (const std::bad_alloc&) {
    // Kept for good rather than freed under the walk that follows it.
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
