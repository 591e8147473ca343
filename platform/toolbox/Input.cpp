// The entry points of user input outside modal sessions, and the rule of the
// last window's closing.
#include "toolbox/Input.h"

#include "toolbox/Backend.h"
#include "toolbox/Focus.h"
#include "toolbox/KeyboardRules.h"
#include "toolbox/MenuModel.h"
#include "toolbox/WindowModel.h"

namespace {

// Around each input: when it took the last visible window away and the
// front end cannot show the menu bar without a window, the application is
// sent the Quit command, as if it had been chosen. Inputs that start other
// inputs (a key that chooses a menu item) apply the rule once, outermost.
class LastWindowRule {
 public:
  // The window is looked for before the input acts, so an application that had none to begin with
  // is not quit by an input that closes nothing.
  LastWindowRule() : mHadWindow(ActiveNonFloatingWindow() != nullptr) { ++sDepth; }
  ~LastWindowRule() {
    // The count goes down first, whatever the other tests say. A click runs InputPressControl
    // inside InputClickControl: the inner rule brings 2 to 1 and returns, the outer brings 1 to 0
    // and decides.
    if (--sDepth > 0 || !mHadWindow || ActiveNonFloatingWindow() != nullptr) return;
    if (CurrentBackend().MenuBarStandsAlone()) return;
    HICommandExtended command{};
    command.commandID = kHICommandQuit;
    // No window is left at this point, so the command goes to the application's target.
    ProcessHICommand(&command);
  }
  LastWindowRule(const LastWindowRule&) = delete;
  LastWindowRule& operator=(const LastWindowRule&) = delete;

 private:
  static int sDepth;
  bool mHadWindow;
};

int LastWindowRule::sDepth = 0;

}  // namespace

// Both command events, the request to act and the request for a status, carry the command as their
// direct object.
static OSStatus SendCommand(UInt32 kind, const HICommandExtended& command, EventTargetRef target) {
  return SendNewEvent(kEventClassCommand, kind, target,
                      {{kEventParamDirectObject, MakeParameter(typeHICommand, command)}});
}

// The narrowest target is chosen: the focused control, else the front window, else the
// application.
EventTargetRef GetUserFocusEventTarget() {
  WindowRef front = ActiveNonFloatingWindow();
  if (front == nullptr) return GetApplicationEventTarget();
  if (front->focus != nullptr) return &front->focus->target;
  return &front->target;
}

// The status of the event is passed on, whereas the menu and control inputs below answer noErr
// once the command is sent.
OSStatus ProcessHICommand(const HICommand* command) {
  if (command == nullptr) return paramErr;
  return SendCommand(kEventCommandProcess, *command, GetUserFocusEventTarget());
}

OSStatus InputKey(const KeyPress& key) {
  LastWindowRule rule;
  return ApplyKeyRules(key);
}

OSStatus InputClickControl(ControlRef control) {
  if (control == nullptr || !IsLiveWindow(control->window)) return paramErr;
  LastWindowRule rule;
  // The focus moves before the press, so handlers of the hit already see it on the clicked
  // control. A disabled control does not get it and is refused by the press.
  if (TakesFocus(control)) SetKeyboardFocus(control->window, control, kControlFocusNextPart);
  return InputPressControl(control);
}

OSStatus InputPressControl(ControlRef control) {
  LastWindowRule rule;
  if (control == nullptr || !IsLiveWindow(control->window)) return paramErr;
  if (!control->enabled || !IsViewShown(control)) return errControlHiddenOrDisabled;
  // What the hit's handlers answer is not looked at: a control with a command sends it as well.
  SendNewEvent(kEventClassControl, kEventControlHit, &control->target,
               {{kEventParamDirectObject, MakeParameter(typeControlRef, control)}});
  if (control->command == 0) return noErr;
  HICommandExtended command{};
  command.attributes = kHICommandFromControl;
  command.commandID = control->command;
  command.source.control = control;
  // The command starts from the pressed control, which need not be the focused one.
  SendCommand(kEventCommandProcess, command, &control->target);
  return noErr;
}

void InputUpdateMenuStatus(MenuRef menu) {
  if (menu == nullptr) return;
  for (size_t index = 0; index < menu->items.size(); ++index) {
    MenuItem& item = menu->items[index];
    // Items without a command have no status to ask for and keep their enabled state.
    if (item.separator || item.command == 0) continue;
    if (item.autoDisable) item.enabled = false;
    HICommandExtended command{};
    command.attributes = kHICommandFromMenu;
    command.commandID = item.command;
    command.source.menu.menuRef = menu;
    // Menu items count from 1, the vector from 0.
    command.source.menu.menuItemIndex = static_cast<MenuItemIndex>(index + 1);
    SendCommand(kEventCommandUpdateStatus, command, GetUserFocusEventTarget());
  }
}

void InputUpdateMenuBarStatus() {
  for (auto& menu : MenuBar()) InputUpdateMenuStatus(menu.get());
}

OSStatus InputChooseMenuItem(MenuRef menu, MenuItemIndex index) {
  LastWindowRule rule;
  // The bounds are those of the item numbers: in a menu of 3 items, 1 to 3 pass, 0 and 4 are
  // refused.
  if (menu == nullptr || index < 1 || index > menu->items.size()) return errMenuItemNotFound;
  // The update must come before the enabled test, or the choice would be judged by the state left
  // from the last time the menu was brought up to date.
  InputUpdateMenuStatus(menu);
  const MenuItem& item = menu->items[index - 1];
  if (item.separator || !item.enabled) return errMenuItemNotFound;
  // An enabled item without a command counts as chosen, though nothing is sent.
  if (item.command == 0) return noErr;
  HICommandExtended command{};
  command.attributes = kHICommandFromMenu;
  command.commandID = item.command;
  command.source.menu.menuRef = menu;
  command.source.menu.menuItemIndex = index;
  SendCommand(kEventCommandProcess, command, GetUserFocusEventTarget());
  return noErr;
}

OSStatus InputMenuCommand(MenuCommand commandID) {
  LastWindowRule rule;
  // The first item in bar order that carries the command decides: if it is disabled the command is
  // refused and does not go on to the focus.
  for (auto& menu : MenuBar()) {
    for (size_t index = 0; index < menu->items.size(); ++index) {
      if (menu->items[index].command == commandID)
        return InputChooseMenuItem(menu.get(), static_cast<MenuItemIndex>(index + 1));
    }
  }
  HICommandExtended command{};
  command.commandID = commandID;
  SendCommand(kEventCommandProcess, command, GetUserFocusEventTarget());
  return noErr;
}

OSStatus InputScrollControl(ControlRef control, SInt32 value) {
  if (control == nullptr || !IsLiveWindow(control->window)) return paramErr;
  if (control->kind != ViewKind::kScrollingText) return errInvalidControlKind;
  if (!IsViewShown(control)) return errControlHiddenOrDisabled;
  SetControl32BitValue(control, value);
  return noErr;
}

OSStatus InputCloseWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  LastWindowRule rule;
  if ((window->attributes & kWindowCloseBoxAttribute) == 0) return errInvalidWindowRef;
  // Only the close event is sent here; noErr does not tell that the window has gone, as the
  // handlers' answer is not looked at.
  SendNewEvent(kEventClassWindow, kEventWindowClose, &window->target,
               {{kEventParamDirectObject, MakeParameter(typeWindowRef, window)}});
  return noErr;
}

OSStatus InputSelectWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  SelectWindow(window);
  return noErr;
}
