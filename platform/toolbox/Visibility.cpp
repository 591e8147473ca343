// Showing, hiding, enabling and disabling controls. The focus never stays
// on a control that can no longer take it.
#include "toolbox/Focus.h"
#include "toolbox/WindowModel.h"

namespace {

// Changes the visible and enabled flags of controls. A real change sets the flag, takes the focus
// away if the focused view can no longer hold it, and then notes the window as changed; setting
// the value a flag already has does nothing more.
void LoseFocusIfUnable(ControlRef control) {
  WindowRef window = control->window;
  if (!IsLiveWindow(window) || window->focus == nullptr) return;
  if (!TakesFocus(window->focus)) window->focus = nullptr;
}

}  // namespace

OSStatus HIViewSetVisible(HIViewRef view, Boolean visible) {
  if (view == nullptr) return paramErr;
  if (view->visible == static_cast<bool>(visible)) return noErr;
  view->visible = visible;
  // This looks at the window's focused view, which need not be the one changed here, so it has to
  // come after the new flag is set.
  LoseFocusIfUnable(view);
  NoteWindowChanged(view->window);
  return noErr;
}

Boolean HIViewIsVisible(HIViewRef view) {
  return view != nullptr && IsViewShown(view);
}

void ShowControl(ControlRef control) {
  HIViewSetVisible(control, true);
}

void HideControl(ControlRef control) {
  HIViewSetVisible(control, false);
}

// Reads the control's own flag alone: a button under a hidden pane is visible here, but not to
// HIViewIsVisible.
Boolean IsControlVisible(ControlRef control) {
  return control != nullptr && control->visible;
}

static OSStatus SetEnabled(ControlRef control, bool enabled) {
  if (control == nullptr) return paramErr;
  if (control->enabled == enabled) return noErr;
  control->enabled = enabled;
  LoseFocusIfUnable(control);
  NoteWindowChanged(control->window);
  return noErr;
}

OSStatus EnableControl(ControlRef control) {
  return SetEnabled(control, true);
}

OSStatus DisableControl(ControlRef control) {
  return SetEnabled(control, false);
}

Boolean IsControlEnabled(ControlRef control) {
  return control != nullptr && control->enabled;
}
