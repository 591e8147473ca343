// Built only into the test copy of the front end (testing/Update.app): when
// TOOLBOX_GTK_TEST_SCRIPT names a file, its steps act as a
// user would, from a timer that runs in whatever main loop is running (the
// event loop, an alert, the choose dialog), and what the widgets show is
// written to TOOLBOX_GTK_TEST_OUT (or standard error). Steps, one a line:
//   dump                 "dump", then every window on screen, the innermost modal
//                        dialog first: title, texts, buttons, menus, rows, entries
//   wait TEXT            waits until a label or button shows TEXT
//   click LABEL          clicks the button with that label (or tooltip)
//   key ACCELERATOR      a key press, as GTK writes accelerators: Return, <Control>n
//   type TEXT            each character of TEXT as a key press
//   menu TITLE           opens and closes a menu of the front window's bar
//   menu-item TEXT       activates the item with that text in the front window's bar
//   select-row NAME      selects a row of the choose dialog's list
//   activate-row NAME    double-clicks it
//   close                the close box of the front window
//   screenshot PATH      the front window as a PNG
// A step that does not fit what is shown, or a script that runs out while
// the program still waits, ends the run with status 3.
#pragma once

class GtkBackend;

void StartTestHooks(GtkBackend& backend);
