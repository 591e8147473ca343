// The updater in a terminal: the menu bar on the top line, the windows as
// framed boxes, alerts and the choose dialog as modal boxes over them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "toolbox/Backend.h"
#include "backends/terminal/Keys.h"
#include "backends/terminal/Layout.h"

class TerminalBackend : public Backend {
 public:
  const char* Name() const override { return "terminal"; }
  // The screen is drawn afresh before each input is read (WaitForInput and
  // the modal sessions), so a change of the model only waits for that: a
  // start-up that shows, dresses and focuses a window draws it once.
  void WindowShown(WindowRef window) override {}
  void WindowChanged(WindowRef window) override {}
  void WindowHidden(WindowRef window) override {}
  void WindowRemoved(WindowRef window) override;
  void MenuBarChanged() override {}
  void MenuItemChanged(MenuRef menu, MenuItemIndex item) override {}
  bool WaitForInput() override;
  DialogItemIndex RunAlert(const AlertModel& alert) override;
  OSStatus RunChooseSession(NavBrowser& browser) override;

 private:
  // Takes the terminal on first use; false once it is gone.
  bool Ready();
  // Draws everything: menu bar, windows back to front, then the modal boxes.
  void Redraw();
  void DrawMenuBar();
  void DrawWindow(const WindowLayout& layout, bool front);

  // The button with the focus in a window: the one moved to, else the
  // default one, else the first that is enabled.
  ControlRef FocusedButton(const WindowLayout& layout);
  void MoveFocus(const WindowLayout& layout, int step);

  void HandleWindowInput(const KeyInput& key);
  void HandleClick(const KeyInput& key);
  // A Ctrl+letter chord: the menu item that has it as keyboard equivalent.
  bool HandleKeyEquivalent(char letter);
  // Runs the menu bar with menu `index` open until an item is chosen or the
  // menus are closed; the chosen item goes to the toolbox after the menus
  // are gone from the screen.
  void RunMenus(size_t index);

  // A box centred over the front window, or the screen.
  CellRect ModalBox(int width, int height) const;
  // Reads one input for a modal session; a resize is redrawn here.
  KeyInput ReadModalInput();

  std::vector<std::function<void()>> mOverlays;
  std::map<WindowRef, ControlRef> mFocus;
  bool mGone = false;
};

// Draws buttons; the one at `focused` (or none, for -1) is reversed and a
// disabled control's is dimmed.
void DrawButtons(Canvas& canvas, const std::vector<ButtonSpot>& buttons, int focused);
