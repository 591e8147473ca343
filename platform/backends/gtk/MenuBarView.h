// The toolbox's menu bar as a GtkMenuBar inside one window, with the
// keyboard equivalents as Ctrl accelerators.
#pragma once

#include <gtk/gtk.h>

#include <memory>
#include <vector>

#include "toolbox/MenuModel.h"

class MenuBarView {
 public:
  // Builds the bar from MenuBar(); the accelerators go to `window`.
  explicit MenuBarView(GtkWindow* window);
  ~MenuBarView();
  MenuBarView(const MenuBarView&) = delete;
  MenuBarView& operator=(const MenuBarView&) = delete;

  GtkWidget* Widget() const { return mBar; }
  // Brings one item's text and state, or every item of `menu`, up to date.
  void UpdateItem(MenuRef menu, MenuItemIndex item);
  void UpdateMenu(MenuRef menu);

 private:
  // One menu item as the signal handlers see it.
  struct Binding {
    MenuBarView* owner;
    MenuRef menu;
    MenuItemIndex item;  // 0 for the menu itself
    GtkWidget* widget;
  };

  static void OnMenuShown(GtkWidget* menu, gpointer binding);
  static void OnItemActivated(GtkMenuItem* item, gpointer binding);
  static gboolean OnAccelerator(GtkAccelGroup*, GObject*, guint, GdkModifierType, gpointer binding);

  GtkWindow* mWindow;
  GtkWidget* mBar;
  GtkAccelGroup* mAccelerators;
  std::vector<std::unique_ptr<Binding>> mBindings;
};
