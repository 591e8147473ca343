// The toolbox's menu bar as a GtkMenuBar inside one window: the menus'
// mnemonics underlined and the items' keys shown. The keys themselves go to
// the toolbox, which decides what they do.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "toolbox/MenuModel.h"

class MenuBarView {
 public:
  explicit MenuBarView(GtkWindow* window);
  ~MenuBarView();
  MenuBarView(const MenuBarView&) = delete;
  MenuBarView& operator=(const MenuBarView&) = delete;

  GtkWidget* Widget() const { return mBar; }
  // Brings one item's text and state, or every item of `menu`, up to date.
  void UpdateItem(MenuRef menu, MenuItemIndex item);
  void UpdateMenu(MenuRef menu);
  // Drops menu `index` down, as its mnemonic would.
  void Open(size_t index);

  // One menu item as the signal handlers see it.
  struct Binding {
    MenuBarView* owner;
    MenuRef menu;
    MenuItemIndex item;  // 0 for the menu itself
    GtkWidget* widget;   // the item, or the menu's drop-down
  };
  const std::vector<std::unique_ptr<Binding>>& Bindings() const { return mBindings; }
  // The title of each menu, in the bar's order.
  const std::vector<GtkWidget*>& Titles() const { return mTitles; }

 private:
  static void OnMenuShown(GtkWidget* menu, gpointer binding);
  static void OnItemActivated(GtkMenuItem* item, gpointer binding);

  GtkWidget* mBar;
  std::vector<GtkWidget*> mTitles;
  std::vector<std::unique_ptr<Binding>> mBindings;
};
