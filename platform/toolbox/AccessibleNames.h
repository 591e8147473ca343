// What a screen reader calls each view, the same for every front end that
// tells one: a static text or a button by its own text; a view that shows
// none (a picture, a progress bar, a scrolling text) by the static text that
// stands nearest above it in its pane, as a heading or a step labels it; a
// picture with none by its window's title, a progress bar by the toolbox's
// "Progress".
#pragma once

#include <Carbon/Carbon.h>

#include <string>

std::string AccessibleName(ControlRef view);
// What a screen reader calls the mark of the outcome a text or an alert
// reports: the toolbox's "Stop", "Caution" or "Note"; empty for a plain one.
std::string AccessibleKindName(AlertType type);
