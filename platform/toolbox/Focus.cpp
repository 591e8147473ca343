// The keyboard focus of a window: the model's `focus` is the only record of
// it, read by every front end.
#include "toolbox/Focus.h"

#include <algorithm>

#include "toolbox/WindowModel.h"

namespace {

// The member pointer picks which mark is looked for, so both button searches share one walk. The
// first shown button in view order wins. A disabled one is still found, which lets the key rules
// answer it with a beep instead of acting as if it were absent.
ControlRef FindButton(WindowRef window, bool OpaqueControlRef::*flag) {
  if (!IsLiveWindow(window)) return nullptr;
  std::vector<OpaqueControlRef*> views;
  CollectViews(window->root.get(), views);
  for (OpaqueControlRef* view : views) {
    if (view->kind == ViewKind::kPushButton && view->*flag && IsViewShown(view)) return view;
  }
  return nullptr;
}

void SetFocus(WindowRef window, ControlRef control) {
  // Setting the focus where it already is notes no change.
  if (window->focus == control) return;
  window->focus = control;
  NoteWindowChanged(window);
}

// One step along the chain; from no focus (or a focus that can no longer take
// it) the default button is where the walk starts.
OSStatus StepFocus(WindowRef window, int step) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  std::vector<ControlRef> chain = FocusChain(window);
  // With nothing to focus the step succeeds and does nothing; this also keeps the remainder below
  // from dividing by zero.
  if (chain.empty()) return noErr;
  auto at = std::find(chain.begin(), chain.end(), window->focus);
  if (at == chain.end()) {
    ControlRef home = DefaultButton(window);
    // TakesFocus also covers a window without a default button and one whose default button is
    // disabled; the walk then enters at the end it comes from.
    if (TakesFocus(home)) {
      SetFocus(window, home);
    } else {
      SetFocus(window, step > 0 ? chain.front() : chain.back());
    }
    return noErr;
  }
  long count = static_cast<long>(chain.size());
  // The count is added because a remainder of a negative number is negative in C++: stepping back
  // from index 0 of 3 gives (0 - 1 + 3) % 3 = 2, the last control.
  long index = ((at - chain.begin()) + step + count) % count;
  SetFocus(window, chain[static_cast<size_t>(index)]);
  return noErr;
}

}  // namespace

bool TakesFocus(ControlRef control) {
  return control != nullptr && control->enabled && IsViewShown(control) &&
         (control->kind == ViewKind::kPushButton || control->kind == ViewKind::kScrollingText);
}

// The chain is built afresh on each call, so a control just hidden or disabled has already left
// it. A window that is gone gives an empty chain.
std::vector<ControlRef> FocusChain(WindowRef window) {
  std::vector<ControlRef> chain;
  if (!IsLiveWindow(window)) return chain;
  std::vector<OpaqueControlRef*> views;
  CollectViews(window->root.get(), views);
  for (OpaqueControlRef* view : views) {
    if (TakesFocus(view)) chain.push_back(view);
  }
  return chain;
}

ControlRef DefaultButton(WindowRef window) {
  return FindButton(window, &OpaqueControlRef::isDefault);
}

ControlRef CancelButton(WindowRef window) {
  return FindButton(window, &OpaqueControlRef::isCancel);
}

OSStatus AdvanceKeyboardFocus(WindowRef window) {
  return StepFocus(window, 1);
}

OSStatus ReverseKeyboardFocus(WindowRef window) {
  return StepFocus(window, -1);
}

OSStatus SetKeyboardFocus(WindowRef window, ControlRef control, ControlFocusPart part) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  if (control == nullptr || part == kControlFocusNoPart) {
    // Taking the focus from a control that does not have it leaves the focus alone; a null control
    // clears it whatever the part says.
    if (control == nullptr || window->focus == control) SetFocus(window, nullptr);
    return noErr;
  }
  // The focus must be a control of this same window, since key events are later sent to it through
  // the window.
  if (control->window != window) return errUnknownControl;
  if (!TakesFocus(control)) return errControlHiddenOrDisabled;
  SetFocus(window, control);
  return noErr;
}

// Null with noErr means that no control has the focus. The stored focus is answered as it is,
// without asking whether the control can still take it.
OSStatus GetKeyboardFocus(WindowRef window, ControlRef* outControl) {
  if (!IsLiveWindow(window) || outControl == nullptr) return errInvalidWindowRef;
  *outControl = window->focus;
  return noErr;
}

OSStatus ClearKeyboardFocus(WindowRef window) {
  return SetKeyboardFocus(window, nullptr, kControlFocusNoPart);
}
