// The one interface between the toolbox and a user interface. The toolbox
// owns the model (windows, views, menus, alerts, the choose dialog's browser)
// and the rules of every key and click; a backend only renders the model and
// reports input by calling the toolbox's input entry points (toolbox/Input.h)
// or the modal session it runs. Every operation has a harmless default, so a
// backend implements only what it shows.
#pragma once

#include <Carbon/Carbon.h>

#include <string>
#include <utility>
#include <vector>

#include "events/InputSource.h"

class AlertSession;
class ChooseSession;

// How Launch Services starts a program that opens a document, as the
// backend of this one wants it.
struct ProgramStart {
  // Settings given to the program: an empty value takes one away.
  std::vector<std::pair<std::string, std::string>> settings;
  // The program shares this one's terminal: it takes the terminal over once
  // this process has given it up (HandOverTerminal), and this process ends
  // only after it.
  bool sharesTerminal = false;
  // This process ends only after the program has.
  bool waitedFor = false;
};

// The backend is the event loop's input source (events/InputSource.h):
// WaitForInput, PollInput and LoopQuit are its.
class Backend : public InputSource {
 public:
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
  // Whether the menu bar can be shown while no window is (a terminal's top
  // line can; a desktop's bar lives in the windows). When it cannot, closing
  // the last window quits.
  virtual bool MenuBarStandsAlone() const { return true; }
  // Whether the choose dialog shows places beside its list and a path bar
  // above it (with the enclosing folder's button), which the keyboard then
  // reaches too.
  virtual bool ShowsPlacesAndPathBar() const { return false; }
  // The menu bar is opened with menu `index` (from 0) dropped down: F10, or
  // Alt with the menu's mnemonic.
  virtual void OpenMenu(size_t index) {}
  // A key or click that cannot do what it asks.
  virtual void Beep() {}

  // WaitForInput: hands the next input to the toolbox; false when no input
  // can come any more (the script ran out, the terminal went away).
  // PollInput: the program is at work and lets the user act meanwhile: shows
  // the model as it is now and hands on the input already waiting.

  // Shows an alert and hands the user's keys and clicks to the session until
  // it is done; returns early only when no input can come any more.
  virtual void RunAlert(AlertSession& session) {}

  // The same for the choose dialog. Answers noErr, or a status when the
  // session could not run.
  virtual OSStatus RunChooseSession(ChooseSession& session) { return unimpErr; }

  // A document is about to be opened. A backend that answers true has handled
  // it (the headless one records it and starts nothing); false lets the
  // toolbox start the opener.
  virtual bool OpenDocument(const std::string& path) { return false; }
  // The program that opens a document is about to be started.
  virtual void PrepareProgramStart(ProgramStart* start) {}
  // The process is about to end and a program it started takes its
  // terminal over: the screen is given up now.
  virtual void HandOverTerminal() {}
};

// The backend of this process; a silent default until one is started.
Backend& CurrentBackend();
// Installs a backend; the previous one is deleted. Null restores the default.
void SetCurrentBackend(Backend* backend);
