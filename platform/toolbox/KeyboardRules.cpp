// What a key does outside a modal session: the menus' keys first, then the
// front window's focused control, then the window's own keys.
#include "toolbox/KeyboardRules.h"

#include "toolbox/Backend.h"
#include "toolbox/Focus.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"
#include "toolbox/ScrollingText.h"
#include "toolbox/WindowModel.h"

namespace {

// Ctrl with a letter: the item that has it as its key. A disabled item is
// refused with a beep.
bool MenuKey(const KeyPress& key, OSStatus* status) {
  if (key.code != KeyCode::kCharacter || !key.control || key.alt) return false;
  for (auto& menu : MenuBar()) {
    for (size_t i = 0; i < menu->items.size(); ++i) {
      const MenuItem& item = menu->items[i];
      if (item.separator || item.keyEquivalent == 0 ||
          char32_t(item.keyEquivalent) != key.character)
        continue;
      *status = InputChooseMenuItem(menu.get(), static_cast<MenuItemIndex>(i + 1));
      if (*status != noErr) CurrentBackend().Beep();
      return true;
    }
  }
  return false;
}

// F10 opens the first menu; Alt with a menu's mnemonic opens that one.
bool OpensMenu(const KeyPress& key) {
  auto& menus = MenuBar();
  if (menus.empty()) return false;
  if (key.code == KeyCode::kFunction && key.function == 10 && !key.control && !key.alt) {
    CurrentBackend().OpenMenu(0);
    return true;
  }
  if (key.code != KeyCode::kCharacter || !key.alt || key.control) return false;
  for (size_t i = 0; i < menus.size(); ++i) {
    char mnemonic = MenuMnemonic(*menus[i]);
    if (mnemonic != 0 && char32_t(mnemonic) == key.character) {
      CurrentBackend().OpenMenu(i);
      return true;
    }
  }
  return false;
}

OSStatus Press(ControlRef control) {
  if (control == nullptr || !control->enabled) {
    CurrentBackend().Beep();
    return errControlHiddenOrDisabled;
  }
  return InputPressControl(control);
}

// The focused control's own keys: a push button is pressed by Space and
// Return; a scrolling text scrolls by the arrows, the pages and its ends.
bool ControlKey(ControlRef control, const KeyPress& key, OSStatus* status) {
  if (!TakesFocus(control)) return false;
  if (control->kind == ViewKind::kScrollingText) return ScrollingTextKey(control, key, status);
  if (control->kind == ViewKind::kPushButton &&
      (key.IsCharacter(U' ') || key.Is(KeyCode::kReturn))) {
    *status = Press(control);
    return true;
  }
  return false;
}

bool WindowKey(WindowRef window, const KeyPress& key, OSStatus* status) {
  if (key.Is(KeyCode::kTab) || key.Is(KeyCode::kRight) || key.Is(KeyCode::kDown)) {
    *status = AdvanceKeyboardFocus(window);
    return true;
  }
  if (key.Is(KeyCode::kBackTab) || key.Is(KeyCode::kLeft) || key.Is(KeyCode::kUp)) {
    *status = ReverseKeyboardFocus(window);
    return true;
  }
  if (key.Is(KeyCode::kReturn)) {
    *status = Press(DefaultButton(window));
    return true;
  }
  if (key.Is(KeyCode::kEscape)) {
    // A window without a cancel button lets Escape go by.
    ControlRef cancel = CancelButton(window);
    if (cancel == nullptr) return false;
    *status = Press(cancel);
    return true;
  }
  return false;
}

}  // namespace

OSStatus ApplyKeyRules(const KeyPress& key) {
  OSStatus status = noErr;
  if (MenuKey(key, &status) || OpensMenu(key)) return status;
  WindowRef front = ActiveNonFloatingWindow();
  if (front == nullptr) return eventNotHandledErr;
  if (ControlKey(front->focus, key, &status)) return status;
  if (WindowKey(front, key, &status)) return status;
  return eventNotHandledErr;
}
