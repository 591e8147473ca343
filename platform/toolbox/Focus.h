// The keyboard focus inside a window: which controls can take it, and in
// what order Tab walks them.
#pragma once

#include <Carbon/Carbon.h>

#include <vector>

// An enabled control on screen of a kind that takes keys: a push button or a
// scrolling text.
bool TakesFocus(ControlRef control);
// The window's controls that can take the focus, in the order of its views.
std::vector<ControlRef> FocusChain(WindowRef window);
// The window's default and cancel buttons on screen, or null.
ControlRef DefaultButton(WindowRef window);
ControlRef CancelButton(WindowRef window);
