// The walk of one delivery over handlers, standard handlers and parents.
#pragma once

#include "events/EventModel.h"

// Delivers an event to a target and, for commands, on to its parents.
OSStatus DeliverEvent(EventRef event, EventTargetRef target);
// A removed handler is freed once no delivery can still reach it.
void FreeWhenNoDelivery(OpaqueEventHandlerRef* handler);
// A target's route is freed once no delivery follows it (null: nothing).
void RetireRoute(DeliveryRoute* route);
