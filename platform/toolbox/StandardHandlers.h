// The toolbox's own handling of windows and of the application.
#pragma once

#include "events/EventModel.h"

// A window with the standard handler closes on its close box and on the
// Close command ('clos').
OSStatus StandardWindowHandler(EventHandlerCallRef callRef, EventRef event, void* window);
// Shows the About box for the main bundle.
void ShowStandardAboutBox();
