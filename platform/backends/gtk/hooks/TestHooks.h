// Built only into the test copy of the front end (testing/Update.app): when
// TOOLBOX_GTK_TEST_SCRIPT names a file, the scripted user of the headless
// front end (backends/headless/Script.h) takes its steps on the desktop, as
// a user's keyboard and pointer would, and writes what it writes down to
// TOOLBOX_GTK_TEST_OUT (or standard error). A step is taken once the program
// waits for input and its windows are on screen; a busy step while it works.
// The steps mean what they mean there (press, command, close, menus, alert,
// choose, cancel, key, type, look, fail, busy); the desktop adds its own:
//   dump                 "dump", then every window on screen, the innermost modal
//                        dialog first: title, texts, buttons, menus, rows, entries
//   geometry             where each button and label of the front window lies
//   icons, class         the front window's icons and window class
//   click LABEL          clicks the button with that label (or tooltip)
//   place NAME           clicks a place of the choose dialog
//   paste TEXT           puts TEXT into the choose dialog's entry, as a paste does
//   select-row NAME      selects a row of the choose dialog's list
//   activate-row NAME    double-clicks it
//   menu TITLE           drops a menu of the front window's bar down and up again
//   screenshot PATH      the front window as a PNG, once it is painted
//   hold                 "hold" once the front window is painted; the scripted user
//                        then lets go, and the program waits for a real one
//   await PATH           "await PATH", then no step until PATH exists: the moment at
//                        which a test changes the world (quits the game, say) while
//                        the program waits for input
// A step that does not fit what is shown, or a script that runs out while
// the program waits for input, ends the run with status 3.
#pragma once

class GtkBackend;

void StartTestHooks(GtkBackend& backend);
