// The updater in a terminal: the menu bar on the top line, the windows as
// framed boxes, alerts and the choose dialog as modal boxes over them.
#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "backends/terminal/Keys.h"
#include "backends/terminal/Layout.h"
#include "toolbox/Backend.h"

class TerminalBackend : public Backend {
 public:
  const char* Name() const override { return "terminal"; }
  // The screen is drawn afresh before each input is read (WaitForInput and
  // the modal sessions), so a change of the model only waits for that: a
  // start-up that shows, dresses and focuses a window draws it once.
  void WindowShown(WindowRef window) override {}
  void WindowChanged(WindowRef window) override {}
  void WindowHidden(WindowRef window) override {}
  void WindowRemoved(WindowRef window) override { mScrolls.erase(window); }
  void MenuBarChanged() override {}
  void MenuItemChanged(MenuRef menu, MenuItemIndex item) override {}
  void OpenMenu(size_t index) override { RunMenus(index); }
  void Beep() override;
  bool WaitForInput() override;
  void PollInput() override;
  // A program opened from here takes the terminal over when this one ends.
  void PrepareProgramStart(ProgramStart* start) override { start->sharesTerminal = true; }
  void HandOverTerminal() override;
  void RunAlert(AlertSession& session) override;
  OSStatus RunChooseSession(ChooseSession& session) override;

 private:
  // False once the terminal is gone.
  bool Ready();
  // Draws everything: menu bar, windows back to front, then the modal boxes.
  void Redraw();
  void DrawMenuBar();
  // The visible windows on the screen, back first.
  std::vector<WindowLayout> LayOut();
  void DrawWindow(const WindowLayout& layout, bool front, bool over);

  void HandleClick(const KeyInput& key);
  // Hands one input to the toolbox; false once no input can come any more.
  bool Handle(const KeyInput& key);
  // Runs the menu bar with menu `index` open until an item is chosen or the
  // menus are closed; the chosen item (or a key that closed the menus, such
  // as Ctrl with a letter) goes to the toolbox after the menus are gone from
  // the screen.
  void RunMenus(size_t index);

  // A box centred over the front window, or the screen.
  CellRect ModalBox(int width, int height);
  // Reads one input for a modal session; a resize is redrawn here.
  KeyInput ReadModalInput();

  std::vector<std::function<void()>> mOverlays;
  std::map<WindowRef, int> mScrolls;  // rows each window's content is scrolled
  bool mGone = false;
};

// Draws buttons; the one at `focused` (or none, for -1) is reversed and a
// disabled control's is dimmed, without its brackets.
void DrawButtons(Canvas& canvas, const std::vector<ButtonSpot>& buttons, int focused);
