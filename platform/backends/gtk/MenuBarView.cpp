// The menu bar of one desktop window.
#include "backends/gtk/MenuBarView.h"

#include "backends/gtk/GtkBackend.h"
#include "toolbox/Input.h"

namespace {

// A menu's title as GTK writes a mnemonic: an underscore before the letter,
// the title's own underscores doubled.
std::string MnemonicTitle(const OpaqueMenuRef& menu) {
  std::string text;
  for (size_t i = 0; i < menu.title.size(); ++i) {
    if (i == menu.mnemonic) text += '_';
    if (menu.title[i] == '_') text += '_';
    text += menu.title[i];
  }
  return text;
}

}  // namespace

// Builds the widgets once from the toolbox's menus; later calls only change texts and states. GTK
// gets the address of each Binding as handler data, so each has its own allocation, which stays
// put while the vector grows.
MenuBarView::MenuBarView(GtkWindow*) : mBar(gtk_menu_bar_new()) {
  // A new widget's reference is floating. Sinking it makes it ours, so the bar outlives its
  // removal from a window until the destructor lets go.
  g_object_ref_sink(mBar);
  for (auto& menu : MenuBar()) {
    GtkWidget* title = gtk_menu_item_new_with_mnemonic(MnemonicTitle(*menu).c_str());
    mTitles.push_back(title);
    GtkWidget* submenu = gtk_menu_new();
    gtk_menu_item_set_submenu(GTK_MENU_ITEM(title), submenu);
    gtk_menu_shell_append(GTK_MENU_SHELL(mBar), title);
    auto& shown = mBindings.emplace_back(new Binding{this, menu.get(), 0, submenu});
    g_signal_connect(submenu, "show", G_CALLBACK(OnMenuShown), shown.get());

    for (size_t index = 0; index < menu->items.size(); ++index) {
      const MenuItem& model = menu->items[index];
      // A separator gets no binding but still uses up a number: Open, separator, Quit are items 1,
      // 2 and 3.
      if (model.separator) {
        gtk_menu_shell_append(GTK_MENU_SHELL(submenu), gtk_separator_menu_item_new());
        continue;
      }
      GtkWidget* item = gtk_menu_item_new_with_label(model.text.c_str());
      gtk_menu_shell_append(GTK_MENU_SHELL(submenu), item);
      auto& binding = mBindings.emplace_back(
          new Binding{this, menu.get(), static_cast<MenuItemIndex>(index + 1), item});
      g_signal_connect(item, "activate", G_CALLBACK(OnItemActivated), binding.get());
      if (model.keyEquivalent != 0) {
        // Shown in the item only: the key itself goes to the toolbox, which
        // brings the item's status up to date before it decides.
        guint key = gdk_unicode_to_keyval(static_cast<guint32>(model.keyEquivalent));
        gtk_accel_label_set_accel(GTK_ACCEL_LABEL(gtk_bin_get_child(GTK_BIN(item))), key,
                                  GDK_CONTROL_MASK);
      }
      gtk_widget_set_sensitive(item, model.enabled);
    }
  }
  gtk_widget_show_all(mBar);
}

MenuBarView::~MenuBarView() {
  // The widgets go first; the bindings their handlers point to are freed after this body.
  gtk_widget_destroy(mBar);
  g_object_unref(mBar);
}

void MenuBarView::UpdateItem(MenuRef menu, MenuItemIndex item) {
  // Items count from 1, so item 3 is items[2]; 0 and numbers past the end are ignored.
  if (item < 1 || item > menu->items.size()) return;
  const MenuItem& model = menu->items[item - 1];
  for (auto& binding : mBindings) {
    if (binding->menu != menu || binding->item != item) continue;
    gtk_menu_item_set_label(GTK_MENU_ITEM(binding->widget), model.text.c_str());
    gtk_widget_set_sensitive(binding->widget, model.enabled);
  }
}

void MenuBarView::UpdateMenu(MenuRef menu) {
  for (auto& binding : mBindings) {
    if (binding->menu == menu && binding->item != 0) UpdateItem(menu, binding->item);
  }
}

// The toolbox settles the items' status first and the widgets copy it second; the other way round
// the menu would open with its previous state.
void MenuBarView::OnMenuShown(GtkWidget*, gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  InputUpdateMenuStatus(binding->menu);
  binding->owner->UpdateMenu(binding->menu);
}

void MenuBarView::OnItemActivated(GtkMenuItem*, gpointer data) {
  auto* binding = static_cast<Binding*>(data);
  // The binding is not touched after this call, only the backend, which is told that an input was
  // handled.
  InputChooseMenuItem(binding->menu, binding->item);
  if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
}

void MenuBarView::Open(size_t index) {
  // FALSE says the mnemonic is not shared, so the menu opens instead of only taking the focus.
  if (index < mTitles.size()) gtk_widget_mnemonic_activate(mTitles[index], FALSE);
}
