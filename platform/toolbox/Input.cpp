#include "toolbox/Input.h"

#include "toolbox/MenuModel.h"
#include "toolbox/WindowModel.h"

static OSStatus SendCommand(UInt32 kind, const HICommandExtended& command, EventTargetRef target) {
  return SendNewEvent(kEventClassCommand, kind, target,
                      {{kEventParamDirectObject, MakeParameter(typeHICommand, command)}});
}

EventTargetRef GetUserFocusEventTarget() {
  WindowRef front = ActiveNonFloatingWindow();
  if (front == nullptr) return GetApplicationEventTarget();
  if (front->focus != nullptr) return &front->focus->target;
  return &front->target;
}

OSStatus ProcessHICommand(const HICommand* command) {
  if (command == nullptr) return paramErr;
  return SendCommand(kEventCommandProcess, *command, GetUserFocusEventTarget());
}

OSStatus InputPressControl(ControlRef control) {
  if (control == nullptr || !IsLiveWindow(control->window)) return paramErr;
  if (!control->enabled) return errControlHiddenOrDisabled;
  SendNewEvent(kEventClassControl, kEventControlHit, &control->target,
               {{kEventParamDirectObject, MakeParameter(typeControlRef, control)}});
  if (control->command == 0) return noErr;
  HICommandExtended command{};
  command.attributes = kHICommandFromControl;
  command.commandID = control->command;
  command.source.control = control;
  SendCommand(kEventCommandProcess, command, &control->target);
  return noErr;
}

void InputUpdateMenuStatus(MenuRef menu) {
  if (menu == nullptr) return;
  for (size_t index = 0; index < menu->items.size(); ++index) {
    MenuItem& item = menu->items[index];
    if (item.separator || item.command == 0) continue;
    if (item.autoDisable) item.enabled = false;
    HICommandExtended command{};
    command.attributes = kHICommandFromMenu;
    command.commandID = item.command;
    command.source.menu.menuRef = menu;
    command.source.menu.menuItemIndex = static_cast<MenuItemIndex>(index + 1);
    SendCommand(kEventCommandUpdateStatus, command, GetUserFocusEventTarget());
  }
}

void InputUpdateMenuBarStatus() {
  for (auto& menu : MenuBar()) InputUpdateMenuStatus(menu.get());
}

OSStatus InputChooseMenuItem(MenuRef menu, MenuItemIndex index) {
  if (menu == nullptr || index < 1 || index > menu->items.size()) return errMenuItemNotFound;
  InputUpdateMenuStatus(menu);
  const MenuItem& item = menu->items[index - 1];
  if (item.separator || !item.enabled) return errMenuItemNotFound;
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

OSStatus InputCloseWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  if ((window->attributes & kWindowCloseBoxAttribute) == 0) return errInvalidWindowRef;
  SendNewEvent(kEventClassWindow, kEventWindowClose, &window->target,
               {{kEventParamDirectObject, MakeParameter(typeWindowRef, window)}});
  return noErr;
}

OSStatus InputSelectWindow(WindowRef window) {
  if (!IsLiveWindow(window)) return errInvalidWindowRef;
  SelectWindow(window);
  return noErr;
}
