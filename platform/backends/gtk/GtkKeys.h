// GTK's key events as the toolbox's keys (toolbox/KeyPress.h), and back.
#pragma once

#include <gtk/gtk.h>

#include "toolbox/KeyPress.h"

// False for a key the toolbox has no name for (a modifier alone, a media key).
bool KeyFromGdk(const GdkEventKey* event, KeyPress* out);
// The key value and modifiers a keyboard sends for a toolbox key; false for
// one it cannot send.
bool GdkFromKey(const KeyPress& key, guint* keyval, GdkModifierType* modifiers);
