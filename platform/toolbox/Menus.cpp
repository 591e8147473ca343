// Menus and the menu bar: items, their texts, commands and states.
#include "Faults.h"
#include "toolbox/Backend.h"
#include "toolbox/MenuModel.h"

// Holds the process's one menu bar and carries out the menu calls on it. Lookups give out plain
// pointers into the bar, which owns the menus, and items are reached through ItemAt by their
// number from 1. Commands are found by walking the items, in one menu or the whole bar. The
// backend is told of a new bar or a changed text, but not of an item being enabled or disabled.
std::vector<std::unique_ptr<OpaqueMenuRef>>& MenuBar() {
  static auto* menus = new std::vector<std::unique_ptr<OpaqueMenuRef>>;
  return *menus;
}

static char Folded(char c) {
  return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

static bool LetterOrDigit(char c) {
  // Only ASCII counts, so the bytes of an accented UTF-8 letter are passed over and a mnemonic is
  // a whole character.
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

char MenuMnemonic(const OpaqueMenuRef& menu) {
  // npos is never below the title's size, so a menu without a mnemonic gives 0 here.
  return menu.mnemonic < menu.title.size() ? Folded(menu.title[menu.mnemonic]) : '\0';
}

void SetMenuBar(std::vector<std::unique_ptr<OpaqueMenuRef>> menus) {
  std::string taken;
  for (auto& menu : menus) {
    menu->mnemonic = std::string::npos;
    for (size_t i = 0; i < menu->title.size(); ++i) {
      char c = menu->title[i];
      // Only the letters chosen as mnemonics are taken, compared without case. "File", "Format",
      // "Edit" get f, o and e: the F of "Format" is gone, so its next letter serves. A title with
      // no free character keeps npos.
      if (!LetterOrDigit(c) || taken.find(Folded(c)) != std::string::npos) continue;
      menu->mnemonic = i;
      taken += Folded(c);
      break;
    }
  }
  // This destroys the old menus, so a MenuRef obtained before it must not be used again. The
  // backend is told afterwards and so finds the new bar.
  MenuBar() = std::move(menus);
  CurrentBackend().MenuBarChanged();
}

static MenuItem* ItemAt(MenuRef menu, MenuItemIndex item) {
  if (menu == nullptr || item < 1 || item > menu->items.size()) return nullptr;
  return &menu->items[item - 1];
}

MenuRef GetMenuHandle(MenuID menuID) {
  if (FaultCheck("GetMenuHandle") != noErr) return nullptr;
  // Should two menus share an id, the leftmost one is found.
  for (auto& menu : MenuBar()) {
    if (menu->id == menuID) return menu.get();
  }
  return nullptr;
}

UInt16 CountMenuItems(MenuRef menu) {
  return menu == nullptr ? 0 : static_cast<UInt16>(menu->items.size());
}

OSStatus SetMenuItemTextWithCFString(MenuRef menu, MenuItemIndex item, CFStringRef text) {
  if (OSStatus status = FaultCheck("SetMenuItemTextWithCFString")) return status;
  MenuItem* entry = ItemAt(menu, item);
  if (entry == nullptr) return errMenuItemNotFound;
  const char* utf8 = text != nullptr ? CFStringGetCStringPtr(text, kCFStringEncodingUTF8) : nullptr;
  // Null and non-string references leave the item's old text in place.
  if (utf8 == nullptr) return paramErr;  // no string
  entry->text = utf8;
  CurrentBackend().MenuItemChanged(menu, item);
  return noErr;
}

OSStatus CopyMenuItemTextAsCFString(MenuRef menu, MenuItemIndex item, CFStringRef* outText) {
  MenuItem* entry = ItemAt(menu, item);
  // A null outText gets this same status. On success the caller owns the new string.
  if (entry == nullptr || outText == nullptr) return errMenuItemNotFound;
  *outText = CFStringCreateWithCString(nullptr, entry->text.c_str(), kCFStringEncodingUTF8);
  return *outText == nullptr ? memFullErr : noErr;
}

OSStatus GetMenuItemCommandID(MenuRef menu, MenuItemIndex item, MenuCommand* outCommandID) {
  MenuItem* entry = ItemAt(menu, item);
  if (entry == nullptr || outCommandID == nullptr) return errMenuItemNotFound;
  *outCommandID = entry->command;
  return noErr;
}

// Every item that carries the command: in one menu, or in the whole menu bar.
template <class Visit>
static void ForEachItemWithCommand(MenuRef menu, MenuCommand command, Visit visit) {
  auto inMenu = [&](OpaqueMenuRef* each) {
    for (MenuItem& entry : each->items) {
      // Command 0 is what separators and items without a command carry; without this test, a call
      // with 0 would change them all.
      if (entry.command == command && command != 0) visit(entry);
    }
  };
  if (menu != nullptr) {
    inMenu(menu);
    return;
  }
  for (auto& each : MenuBar()) inMenu(each.get());
}

void EnableMenuCommand(MenuRef menu, MenuCommand command) {
  ForEachItemWithCommand(menu, command, [](MenuItem& entry) { entry.enabled = true; });
}

void DisableMenuCommand(MenuRef menu, MenuCommand command) {
  ForEachItemWithCommand(menu, command, [](MenuItem& entry) { entry.enabled = false; });
}

Boolean IsMenuCommandEnabled(MenuRef menu, MenuCommand command) {
  bool enabled = false;
  ForEachItemWithCommand(menu, command,
                         [&](MenuItem& entry) { enabled = enabled || entry.enabled; });
  return enabled;
}

void EnableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (MenuItem* entry = ItemAt(menu, item)) entry->enabled = true;
}

void DisableMenuItem(MenuRef menu, MenuItemIndex item) {
  if (MenuItem* entry = ItemAt(menu, item)) entry->enabled = false;
}

Boolean IsMenuItemEnabled(MenuRef menu, MenuItemIndex item) {
  MenuItem* entry = ItemAt(menu, item);
  return entry != nullptr && entry->enabled;
}
