// The desktop front end's windows, menus and main loop.
#include "backends/gtk/GtkBackend.h"

#include <algorithm>

#include "backends/gtk/WindowView.h"
#include "toolbox/Readiness.h"

namespace {
// The backend made last, set by the constructor and not owned here. It is null before one is made
// and after that one is destroyed, so a signal handler tests what TheGtkBackend() gives before
// calling NoteInput().
GtkBackend* gBackend = nullptr;
}

GtkBackend* TheGtkBackend() {
  return gBackend;
}

GtkBackend::GtkBackend() {
  gBackend = this;
  g_signal_connect(gdk_display_get_default(), "closed", G_CALLBACK(OnDisplayClosed), this);
}

GtkBackend::~GtkBackend() {
  // The views go while gBackend still points here, so a handler that runs as their widgets are
  // destroyed still finds the backend.
  mWindows.clear();
  if (gBackend == this) gBackend = nullptr;
}

void GtkBackend::OnDisplayClosed(GdkDisplay*, gboolean, gpointer self) {
  static_cast<GtkBackend*>(self)->mDisplayGone = true;
}

WindowView* GtkBackend::ViewOf(WindowRef window) const {
  auto found = mWindows.find(window);
  return found == mWindows.end() ? nullptr : found->second.get();
}

std::vector<WindowView*> GtkBackend::VisibleWindows() const {
  std::vector<WindowView*> shown;
  for (WindowRef window : WindowList()) {
    WindowView* view = ViewOf(window);
    if (view != nullptr && window->visible) shown.push_back(view);
  }
  return shown;
}

GtkWindow* GtkBackend::ParentForDialog() const {
  // The innermost dialog stands first, so a dialog opened from another is put over that one and
  // not over the window beneath both.
  if (!mModal.empty()) return mModal.front();
  WindowView* front = ViewOf(ActiveNonFloatingWindow());
  return front == nullptr ? nullptr : front->Widget();
}

void GtkBackend::WindowShown(WindowRef window) {
  auto& view = mWindows[window];
  // The lookup leaves an empty entry for a window seen for the first time. The WindowView
  // constructor brings itself up to date, so only a view that was already there needs Update().
  if (!view)
    view = std::make_unique<WindowView>(window);
  else
    view->Update();
  view->Show();
}

void GtkBackend::WindowChanged(WindowRef window) {
  WindowView* view = ViewOf(window);
  if (view == nullptr) return;
  view->Update();
  // A window is listed once however often it changes between two polls; PollInput draws from this
  // list and then empties it.
  if (std::find(mRepaint.begin(), mRepaint.end(), window) == mRepaint.end())
    mRepaint.push_back(window);
}

void GtkBackend::WindowHidden(WindowRef window) {
  if (WindowView* view = ViewOf(window)) view->Hide();
}

void GtkBackend::WindowRemoved(WindowRef window) {
  std::erase(mRepaint, window);
  mWindows.erase(window);
}

void GtkBackend::MenuBarChanged() {
  for (auto& [window, view] : mWindows) view->RebuildMenus();
}

void GtkBackend::MenuItemChanged(MenuRef menu, MenuItemIndex item) {
  for (auto& [window, view] : mWindows) {
    if (view->Menus() != nullptr) view->Menus()->UpdateItem(menu, item);
  }
}

void GtkBackend::OpenMenu(size_t index) {
  WindowView* front = ViewOf(ActiveNonFloatingWindow());
  if (front != nullptr && front->Menus() != nullptr) front->Menus()->Open(index);
}

void GtkBackend::Beep() {
  if (!mDisplayGone) gdk_display_beep(gdk_display_get_default());
}

bool GtkBackend::WaitForInput() {
  // Cleared before the loop, so that only an input handled from here on ends the wait. The
  // handlers set it through NoteInput() while the main loop runs below.
  mInputHandled = false;
  if (!mDisplayGone && !VisibleWindows().empty()) ReportWaitingForInput();
  while (!mInputHandled) {
    // With no window on screen no input can come: the menu bar lives in the
    // windows.
    if (mDisplayGone || VisibleWindows().empty()) return false;
    // Blocks until something happens, but that may be a timer or a redraw and no input, so the
    // loop tests the flag again after each turn. A turn may also hide the last window or lose the
    // display.
    gtk_main_iteration_do(TRUE);
  }
  return !mDisplayGone;
}

void GtkBackend::PollInput() {
  // A handler run below may itself poll. Putting the old value back keeps Polling() true until the
  // outermost call is done.
  bool outer = mPolling;
  mPolling = true;
  while (!mDisplayGone && gtk_events_pending()) gtk_main_iteration_do(FALSE);
  // What changed is on the screen before the work goes on, however long the
  // next piece takes: a frame due later would come only after it.
  if (!mDisplayGone && !mRepaint.empty()) {
    // Going by the visible windows and not by mRepaint leaves out those hidden since they changed;
    // WindowShown brings such a window up to date again.
    for (WindowView* view : VisibleWindows()) {
      if (std::find(mRepaint.begin(), mRepaint.end(), view->Window()) == mRepaint.end()) continue;
      // Null as long as the widget is not realized, when there is nothing to draw on.
      GdkWindow* window = gtk_widget_get_window(GTK_WIDGET(view->Widget()));
      G_GNUC_BEGIN_IGNORE_DEPRECATIONS
      if (window != nullptr) gdk_window_process_updates(window, TRUE);
      G_GNUC_END_IGNORE_DEPRECATIONS
    }
    gdk_display_flush(gdk_display_get_default());
  }
  mRepaint.clear();
  mPolling = outer;
  // Called after mPolling is put back, so in an outermost call the observer finds Polling() false.
  if (mObserver != nullptr && !mDisplayGone) mObserver->AtWork();
}

void GtkBackend::LoopQuit() {
  gdk_display_flush(gdk_display_get_default());
}
