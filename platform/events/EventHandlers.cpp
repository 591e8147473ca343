// Installing, extending and removing event handlers.
#include <algorithm>

#include "Counters.h"
#include "Faults.h"
#include "events/Delivery.h"
#include "events/EventModel.h"

// Keeps each target's stack of handlers and the event types each handler wants. Every change made
// here raises gRouteChanges, so that the next delivery builds its route anew instead of following
// the one its target kept. A delivery already running stays on its old steps, but from then on
// checks that a handler is still installed before calling it. RemoveEventHandler ends a handler's
// life by passing it to FreeWhenNoDelivery.
EventHandlerUPP NewEventHandlerUPP(EventHandlerProcPtr proc) {
  return proc;
}

void DisposeEventHandlerUPP(EventHandlerUPP) {}

OSStatus InstallEventHandler(EventTargetRef target, EventHandlerUPP handler, ItemCount numTypes,
                             const EventTypeSpec* list, void* userData, EventHandlerRef* outRef) {
  if (OSStatus status = FaultCheck("InstallEventHandler")) return status;
  if (target == nullptr || handler == nullptr || (numTypes > 0 && list == nullptr)) return paramErr;
  auto* installed = new OpaqueEventHandlerRef;
  installed->target = target;
  installed->proc = handler;
  installed->userData = userData;
  installed->types.assign(list, list + numTypes);
  // Inserted at the front because a route takes the handlers in this order, and the newest is to
  // be called first.
  target->handlers.insert(target->handlers.begin(), installed);
  ++gRouteChanges;
  CounterAdd("handlers", 1);
  if (outRef != nullptr) *outRef = installed;
  return noErr;
}

OSStatus AddEventTypesToHandler(EventHandlerRef handler, ItemCount numTypes,
                                const EventTypeSpec* list) {
  if (OSStatus status = FaultCheck("AddEventTypesToHandler")) return status;
  if (handler == nullptr || handler->removed || (numTypes > 0 && list == nullptr)) return paramErr;
  for (ItemCount i = 0; i < numTypes; ++i) {
    // A type the handler already wants is skipped, so repeats in the list add nothing.
    if (!handler->Wants(list[i].eventClass, list[i].eventKind)) handler->types.push_back(list[i]);
  }
  ++gRouteChanges;
  return noErr;
}

OSStatus RemoveEventTypesFromHandler(EventHandlerRef handler, ItemCount numTypes,
                                     const EventTypeSpec* list) {
  if (handler == nullptr || handler->removed) return paramErr;
  auto& types = handler->types;
  for (ItemCount i = 0; i < numTypes; ++i) {
    std::erase_if(types, [&](const EventTypeSpec& type) {
      return type.eventClass == list[i].eventClass && type.eventKind == list[i].eventKind;
    });
  }
  ++gRouteChanges;
  return noErr;
}

OSStatus RemoveEventHandler(EventHandlerRef handler) {
  if (handler == nullptr || handler->removed) return paramErr;
  if (handler->target != nullptr) std::erase(handler->target->handlers, handler);
  ++gRouteChanges;
  handler->target = nullptr;
  // Set before the handler is given up for freeing: a running delivery that still has it in its
  // route reads this and skips it.
  handler->removed = true;
  CounterAdd("handlers", -1);
  // A delivery in progress may still hold it; it is freed once none does.
  FreeWhenNoDelivery(handler);
  return noErr;
}
