// GTK's key events as the toolbox's keys (toolbox/KeyPress.h).
#pragma once

#include <gtk/gtk.h>

#include "toolbox/KeyPress.h"

// False for a key the toolbox has no name for (a modifier alone, a media key).
bool KeyFromGdk(const GdkEventKey* event, KeyPress* out);
