// The application's event target and its standard handler.
#pragma once

#include "events/EventModel.h"

// Quit and About, and their status; lives in the toolbox, which has the alerts.
OSStatus StandardApplicationHandler(EventHandlerCallRef callRef, EventRef event, void* owner);
