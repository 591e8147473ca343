// The desktop front end: each visible toolbox window is a GtkWindow with the
// menu bar inside it, alerts are message dialogs, the choose dialog is a
// dialog of our own over its session. The toolbox's model is the only
// source of truth and the toolbox decides what every key and click does;
// this only renders the model and hands the input on (toolbox/Input.h, the
// sessions).
#pragma once

#include <gtk/gtk.h>

#include <map>
#include <memory>
#include <vector>

#include "toolbox/Backend.h"
#include "toolbox/Readiness.h"

class WindowView;

// Told when the program lets the user act while it works (PollInput), for
// the test copy's scripted user (hooks/TestHooks.h).
class GtkBackendObserver {
 public:
  virtual ~GtkBackendObserver() = default;
  virtual void AtWork() = 0;
};

class GtkBackend : public Backend {
 public:
  GtkBackend();
  ~GtkBackend() override;

  const char* Name() const override { return "gtk"; }
  void WindowShown(WindowRef window) override;
  void WindowChanged(WindowRef window) override;
  void WindowHidden(WindowRef window) override;
  void WindowRemoved(WindowRef window) override;
  void MenuBarChanged() override;
  void MenuItemChanged(MenuRef menu, MenuItemIndex item) override;
  // The menu bar lives in the windows.
  bool MenuBarStandsAlone() const override { return false; }
  bool ShowsPlacesAndPathBar() const override { return true; }
  void OpenMenu(size_t index) override;
  void Beep() override;
  bool WaitForInput() override;
  void PollInput() override;
  void LoopQuit() override;
  void RunAlert(AlertSession& session) override;
  OSStatus RunChooseSession(ChooseSession& session) override;

  // Signal handlers call this after handing an input to the toolbox.
  void NoteInput() { mInputHandled = true; }
  bool DisplayGone() const { return mDisplayGone; }

  // The window a modal dialog is put over: the toolbox's front window.
  GtkWindow* ParentForDialog() const;
  // The modal dialog being run, innermost first; empty when none.
  const std::vector<GtkWindow*>& ModalDialogs() const { return mModal; }
  // The toolbox windows on screen, front first.
  std::vector<WindowView*> VisibleWindows() const;
  // The window that shows `window`, or null.
  WindowView* ViewOf(WindowRef window) const;

  // Runs the main loop until `done` answers true or the display has gone.
  template <typename Done>
  void RunModal(GtkWindow* dialog, Done done) {
    mModal.insert(mModal.begin(), dialog);
    ReportWaitingForInput();
    while (!done() && !mDisplayGone) gtk_main_iteration_do(TRUE);
    mModal.erase(mModal.begin());
  }

  void SetObserver(GtkBackendObserver* observer) { mObserver = observer; }
  // Whether the main loop runs for PollInput: the program is at work.
  bool Polling() const { return mPolling; }

 private:
  static void OnDisplayClosed(GdkDisplay*, gboolean, gpointer self);

  std::map<WindowRef, std::unique_ptr<WindowView>> mWindows;
  std::vector<GtkWindow*> mModal;
  // The windows changed since the program last let the user act.
  std::vector<WindowRef> mRepaint;
  bool mInputHandled = false;
  bool mDisplayGone = false;
  bool mPolling = false;
  GtkBackendObserver* mObserver = nullptr;
};

// The backend of this process, for signal handlers; null before it starts.
GtkBackend* TheGtkBackend();
