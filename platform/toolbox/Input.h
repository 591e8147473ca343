// What a backend calls when the user acts, outside a modal session: the
// toolbox decides what each act means and turns it into the events the
// program sees. Each answers noErr, or why the act was refused (a disabled
// control or item, a window that has gone, a key with nothing to do).
#pragma once

#include <Carbon/Carbon.h>

#include "toolbox/KeyPress.h"

// A key: first the menus (Ctrl with an item's key, F10, Alt with a menu's
// mnemonic), then the focused control of the front window (Space and Return
// press a button), then the window (Tab and the arrows move the focus,
// Return presses the default button, Escape the cancel button).
// eventNotHandledErr when the key does nothing.
OSStatus InputKey(const KeyPress& key);
// A click on a control: it takes the focus where it can, then is pressed.
OSStatus InputClickControl(ControlRef control);
// A push button (or any control with a command) is hit.
OSStatus InputPressControl(ControlRef control);
// A menu item is chosen; its status is brought up to date first.
OSStatus InputChooseMenuItem(MenuRef menu, MenuItemIndex item);
// A command as if chosen from the menu bar: the item that carries it must be
// enabled; a command no item carries goes to the focus as it is.
OSStatus InputMenuCommand(MenuCommand command);
// The user scrolled a scrolling text to show line `value` first (a wheel,
// a scroll bar); the value is kept inside its range.
OSStatus InputScrollControl(ControlRef control, SInt32 value);
// The close box of a window.
OSStatus InputCloseWindow(WindowRef window);
// A window is clicked and comes to the front.
OSStatus InputSelectWindow(WindowRef window);
// Before a menu is shown: auto-disabled items are disabled, then every
// command gets its status request along the focus chain.
void InputUpdateMenuStatus(MenuRef menu);
// The same for every menu of the bar.
void InputUpdateMenuBarStatus();
