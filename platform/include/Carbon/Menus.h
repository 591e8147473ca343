// Menus and the menu bar.
#pragma once

#include <Carbon/CarbonEvents.h>

typedef SInt16 MenuID;
typedef MenuRef MenuHandle;

inline constexpr OSStatus errMenuItemNotFound = -5620, menuItemNotFoundErr = -5623,
                          menuNotFoundErr = -5622;

MenuRef GetMenuHandle(MenuID menuID);
UInt16 CountMenuItems(MenuRef menu);
OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text);
OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText);
OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID);
// With a null menu, every item of the menu bar that carries the command.
void EnableMenuCommand(MenuRef menu, MenuCommand command);
void DisableMenuCommand(MenuRef menu, MenuCommand command);
Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command);
void EnableMenuItem(MenuRef menu, MenuItemIndex item);
void DisableMenuItem(MenuRef menu, MenuItemIndex item);
Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item);
