// What lies behind a menu reference, and the menu bar.
#pragma once

#include <Carbon/Carbon.h>

#include <memory>
#include <string>
#include <vector>

struct MenuItem {
  std::string text;  // UTF-8; empty for a separator
  bool separator = false;
  MenuCommand command = 0;
  bool enabled = true;
  // Disabled before each status update unless a handler enables it.
  bool autoDisable = false;
  char keyEquivalent = 0;  // a lower-case letter, taken with Ctrl
};

struct OpaqueMenuRef {
  MenuID id = 0;
  std::string title;
  std::vector<MenuItem> items;  // item N is items[N - 1]
  // Where in the title the letter stands that opens the menu with Alt (a
  // byte offset), or npos; given when the bar is installed.
  size_t mnemonic = std::string::npos;
};

// The installed menu bar, left to right. Installing it gives each menu its
// mnemonic: the first letter or digit of its title that no menu before it
// has taken.
std::vector<std::unique_ptr<OpaqueMenuRef>>& MenuBar();
void SetMenuBar(std::vector<std::unique_ptr<OpaqueMenuRef>> menus);
// The mnemonic in lower case, or 0.
char MenuMnemonic(const OpaqueMenuRef& menu);
