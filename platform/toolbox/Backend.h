// The one interface between the toolbox and a user interface. The toolbox
// owns the model (windows, views, menus, alerts, the choose dialog's browser);
// a backend only renders it and reports input by calling the toolbox's input
// entry points (toolbox/Input.h). Every operation has a harmless default, so a
// backend implements only what it shows.
#pragma once

#include <Carbon/Carbon.h>

#include <string>

struct AlertModel;
struct NavBrowser;

class Backend {
 public:
  virtual ~Backend() = default;

  virtual const char* Name() const { return "none"; }

  // A window became visible, changed while visible, was hidden, or is about
  // to be disposed.
  virtual void WindowShown(WindowRef window) {}
  virtual void WindowChanged(WindowRef window) {}
  virtual void WindowHidden(WindowRef window) {}
  virtual void WindowRemoved(WindowRef window) {}
  // The menu bar was replaced, or one item's text changed.
  virtual void MenuBarChanged() {}
  virtual void MenuItemChanged(MenuRef menu, MenuItemIndex item) {}

  // Waits for the next input and hands it to the toolbox. Answers false when
  // no input can come any more (the script ran out, the terminal went away):
  // the event loop then ends the run.
  virtual bool WaitForInput() { return false; }
  // The event loop was quit.
  virtual void LoopQuit() {}

  // Runs an alert modally; answers the item hit (1 default, 2 cancel, 3 other),
  // or 0 when the alert could not be run.
  virtual DialogItemIndex RunAlert(const AlertModel& alert) { return 0; }

  // Runs the choose dialog modally over its browser: the backend moves the
  // browser and finally calls its Choose or Cancel. Answers noErr, or a status
  // when the session could not run.
  virtual OSStatus RunChooseSession(NavBrowser& browser) { return unimpErr; }

  // A document is about to be opened. A backend that answers true has handled
  // it (the headless one records it and starts nothing); false lets the
  // toolbox start the opener.
  virtual bool OpenDocument(const std::string& path) { return false; }
};

// The backend of this process; a silent default until one is started.
Backend& CurrentBackend();
// Installs a backend; the previous one is deleted. Null restores the default.
void SetCurrentBackend(Backend* backend);
