// The test hooks' account of what the widgets show.
#include "backends/gtk/hooks/Shown.h"

#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/StaticText.h"
#include "backends/gtk/WindowView.h"
#include "backends/gtk/hooks/Widgets.h"
#include "backends/headless/Script.h"
#include "toolbox/Input.h"
#include "toolbox/MenuModel.h"

namespace hooks {

namespace {

// The text starts with a space so that DumpMenuBar can append it straight to the item's line, and
// an item without an accelerator adds nothing. F5 without modifiers gives " F5".
std::string Accelerator(GtkWidget* item) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (!GTK_IS_ACCEL_LABEL(label)) return "";
  guint key = 0;
  GdkModifierType modifiers{};
  // This reads the key given to the label by gtk_accel_label_set_accel. An accelerator the label
  // knows through a closure or a watched widget leaves the key 0 and is not written.
  gtk_accel_label_get_accel(GTK_ACCEL_LABEL(label), &key, &modifiers);
  if (key == 0) return "";
  gchar* name = gtk_accelerator_name(key, modifiers);
  std::string text = std::string(" ") + name;
  g_free(name);
  return text;
}

// An item's text as shown, without its mnemonic's underscore.
std::string ItemText(GtkWidget* item) {
  // An accelerator label is a GtkLabel too, so both kinds of item are read here. An item with some
  // other child, or none, has empty text.
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  return GTK_IS_LABEL(label) ? gtk_label_get_text(GTK_LABEL(label)) : "";
}

// GTK keeps the mnemonic in lower case: a title made from "_File" gives " mnemonic f". Like
// Accelerator, it brings its own leading space or is empty.
std::string Mnemonic(GtkWidget* item) {
  GtkWidget* label = gtk_bin_get_child(GTK_BIN(item));
  if (!GTK_IS_LABEL(label)) return "";
  guint key = gtk_label_get_mnemonic_keyval(GTK_LABEL(label));
  if (key == GDK_KEY_VoidSymbol) return "";
  // g_unichar_to_utf8 writes at most six bytes and no terminator; the zeroed eight bytes are what
  // ends the string.
  gchar name[8] = {};
  g_unichar_to_utf8(gdk_keyval_to_unicode(key), name);
  return std::string(" mnemonic ") + name;
}

// Items are listed whether or not their menu is open, and with the text and sensitivity their
// widgets have now. Nothing is refreshed from the menu model first, as Menus does.
void DumpMenuBar(GtkWidget* bar, Lines& out) {
  GList* titles = gtk_container_get_children(GTK_CONTAINER(bar));
  for (GList* each = titles; each != nullptr; each = each->next) {
    auto* title = GTK_MENU_ITEM(each->data);
    GtkWidget* submenu = gtk_menu_item_get_submenu(title);
    bool open = submenu != nullptr && gtk_widget_get_mapped(submenu);
    out.push_back("  menu " + Quoted(ItemText(GTK_WIDGET(title))) + Mnemonic(GTK_WIDGET(title)) +
                  (open ? " open" : ""));
    // The title's line is already written, so a title with no submenu still appears in the dump.
    if (submenu == nullptr) continue;
    GList* items = gtk_container_get_children(GTK_CONTAINER(submenu));
    for (GList* item = items; item != nullptr; item = item->next) {
      auto* widget = GTK_WIDGET(item->data);
      if (GTK_IS_SEPARATOR_MENU_ITEM(widget)) {
        out.push_back("    separator");
        continue;
      }
      out.push_back("    item " + Quoted(ItemText(widget)) + Accelerator(widget) +
                    (gtk_widget_get_sensitive(widget) ? "" : " disabled"));
    }
    // The list is the caller's, the widgets in it stay the container's: free the list but never
    // its elements.
    g_list_free(items);
  }
  g_list_free(titles);
}

// Column 0 of the model has to hold the icon's name and column 1 the row's text, both as strings.
// The walk stays on the top level, so children of a row would not be listed.
void DumpRows(GtkTreeView* list, Lines& out) {
  GtkTreeModel* model = gtk_tree_view_get_model(list);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
  if (gtk_widget_is_focus(GTK_WIDGET(list))) out.push_back("  list focus");
  GtkTreeIter row;
  for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* icon = nullptr;
    gchar* name = nullptr;
    // gtk_tree_model_get hands out copies of the strings, which are freed once the line is made;
    // the -1 ends the list of columns. Either may be null: a missing name is written as empty
    // text, a missing icon as "none".
    gtk_tree_model_get(model, &row, 0, &icon, 1, &name, -1);
    out.push_back("  row " + Quoted(name ? name : "") + " " + (icon ? icon : "none") +
                  (gtk_tree_selection_iter_is_selected(selection, &row) ? " selected" : ""));
    g_free(icon);
    g_free(name);
  }
}

// Whether a scrolled window around the widget hides part of it.
bool Clipped(GtkWidget* widget) {
  // The nearest scrolled window is the one that counts; without one, nothing is held to be hidden.
  GtkWidget* scroll = gtk_widget_get_ancestor(widget, GTK_TYPE_SCROLLED_WINDOW);
  if (scroll == nullptr) return false;
  int x = 0, y = 0;
  // The translation fails when the two widgets cannot be related on screen, for example while
  // unrealized. That counts as clipped.
  if (!gtk_widget_translate_coordinates(widget, scroll, 0, 0, &x, &y)) return true;
  // Partly outside is enough, touching the edge is not. In a scrolled window 200 wide, a widget 80
  // wide at x 150 ends at 230 and is clipped; at x 120 it ends at 200 and is not.
  return x < 0 || y < 0 ||
         x + gtk_widget_get_allocated_width(widget) > gtk_widget_get_allocated_width(scroll) ||
         y + gtk_widget_get_allocated_height(widget) > gtk_widget_get_allocated_height(scroll);
}

// Whether a label inside the widget shows its text cut short with "…".
bool Ellipsized(GtkWidget* widget) {
  // The answer comes from the label's current layout, so it holds for the width the label has been
  // given by now.
  if (GTK_IS_LABEL(widget))
    return pango_layout_is_ellipsized(gtk_label_get_layout(GTK_LABEL(widget)));
  bool cut = false;
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    // Once one label is found cut, the || keeps the remaining children from being searched, while
    // the loop still runs out so that the list is freed below.
    for (GList* each = children; each != nullptr; each = each->next)
      cut = cut || Ellipsized(GTK_WIDGET(each->data));
    g_list_free(children);
  }
  return cut;
}

// Whether the widget's text is drawn in the theme's colour of that name.
bool InThemeColour(GtkWidget* widget, const char* name) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  GdkRGBA colour, theme;
  // The colour is asked for in the widget's present state, since a theme may colour an insensitive
  // or backdrop widget differently.
  gtk_style_context_get_color(style, gtk_style_context_get_state(style), &colour);
  // The lookup has to come first: when the theme has no colour of that name, it leaves the second
  // colour unset and the comparison must not run.
  return gtk_style_context_lookup_color(style, name, &theme) && gdk_rgba_equal(&colour, &theme);
}

// Weights from bold upwards count: 700 and 800 do, semibold's 600 does not. The style context
// gives a copy of the font description, which is freed here.
bool Bold(GtkWidget* widget) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  PangoFontDescription* font = nullptr;
  gtk_style_context_get(style, gtk_style_context_get_state(style), GTK_STYLE_PROPERTY_FONT, &font,
                        nullptr);
  bool bold = font != nullptr && pango_font_description_get_weight(font) >= PANGO_WEIGHT_BOLD;
  if (font != nullptr) pango_font_description_free(font);
  return bold;
}

// A static text as it is drawn: its text, then the mark before it, its
// weight, the icon of its outcome and the theme's colour it is drawn in.
std::string StaticTextLine(GtkWidget* text) {
  GtkWidget* label = StaticTextLabel(text);
  GtkWidget* mark = StaticTextMark(text);
  GtkWidget* icon = StaticTextIcon(text);
  std::string line = "  label " + Quoted(gtk_label_get_text(GTK_LABEL(label)));
  if (gtk_widget_get_visible(mark)) line += std::string(" ") + gtk_label_get_text(GTK_LABEL(mark));
  if (Bold(label)) line += " bold";
  const gchar* iconName = nullptr;
  // The icon name may be asked of an image that stores one, so the storage type is checked first.
  // The name belongs to the image and is not freed.
  if (gtk_widget_get_visible(icon) &&
      gtk_image_get_storage_type(GTK_IMAGE(icon)) == GTK_IMAGE_ICON_NAME)
    gtk_image_get_icon_name(GTK_IMAGE(icon), &iconName, nullptr);
  if (iconName != nullptr) line += std::string(" icon ") + iconName;
  // The two colours are tested independently: a theme that gives both names the same colour gets
  // both words on the line.
  for (const char* colour : {"error_color", "warning_color"}) {
    if (InThemeColour(label, colour)) line += std::string(" ") + colour;
  }
  return line;
}

// Declared ahead because WalkChild and Walk call each other.
void Walk(GtkWidget* widget, Lines& out);

// Fits Walk to the callback of gtk_container_forall; the pointer is the Lines that Walk passes on.
void WalkChild(GtkWidget* child, gpointer out) {
  Walk(child, *static_cast<Lines*>(out));
}

// The first type that matches decides, and its branch returns. That matters because buttons, tree
// views and text views are containers as well: falling through to the end would dump their insides
// too. A widget that is not visible drops out with everything below it.
void Walk(GtkWidget* widget, Lines& out) {
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_MENU_BAR(widget)) return DumpMenuBar(widget, out);
  if (GTK_IS_TREE_VIEW(widget)) return DumpRows(GTK_TREE_VIEW(widget), out);
  if (GTK_IS_ENTRY(widget)) {
    out.push_back("  entry " + Quoted(gtk_entry_get_text(GTK_ENTRY(widget))) +
                  (gtk_widget_is_focus(widget) ? " focus" : ""));
    return;
  }
  // Place buttons must be tested before ordinary ones, or the branch below would take them and
  // lose their folder.
  if (GTK_IS_BUTTON(widget) && !PlaceName(widget).empty()) {
    // A button with a place name has to carry its folder as a string under "folder", since it is
    // read without a test. Here "clipped" also covers a label cut short with an ellipsis, which
    // the plain button below does not report.
    out.push_back("  place " + Quoted(PlaceName(widget)) + " " +
                  Quoted(static_cast<const char*>(g_object_get_data(G_OBJECT(widget), "folder"))) +
                  (gtk_widget_is_focus(widget) ? " focus" : "") +
                  (Clipped(widget) || Ellipsized(widget) ? " clipped" : ""));
    return;
  }
  if (GTK_IS_BUTTON(widget)) {
    // The type test guards the cast: a button that is no toggle is never active.
    bool active =
        GTK_IS_TOGGLE_BUTTON(widget) && gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(widget));
    out.push_back("  button " + Quoted(ButtonText(widget)) + (active ? " active" : "") +
                  (gtk_widget_has_default(widget) ? " default" : "") +
                  (gtk_widget_is_focus(widget) ? " focus" : "") +
                  (gtk_widget_get_sensitive(widget) ? "" : " disabled") +
                  (Clipped(widget) ? " clipped" : ""));
    return;
  }
  if (GTK_IS_PROGRESS_BAR(widget)) {
    const gchar* text = gtk_progress_bar_get_text(GTK_PROGRESS_BAR(widget));
    out.push_back("  progress " + Quoted(text ? text : "") +
                  (gtk_widget_get_sensitive(widget) ? "" : " disabled"));
    return;
  }
  if (GTK_IS_TEXT_VIEW(widget)) {
    GtkTextBuffer* buffer = gtk_text_view_get_buffer(GTK_TEXT_VIEW(widget));
    GtkTextIter start, end;
    gtk_text_buffer_get_bounds(buffer, &start, &end);
    // FALSE leaves out text that a tag makes invisible. The returned string is a copy and is freed
    // below.
    gchar* text = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
    out.push_back("  textview " + Quoted(text ? text : "") +
                  (gtk_widget_is_focus(widget) ? " focus" : ""));
    g_free(text);
    return;
  }
  if (GTK_IS_LABEL(widget)) {
    out.push_back("  label " + Quoted(gtk_label_get_text(GTK_LABEL(widget))));
    return;
  }
  // Recognised by widget name rather than type, ahead of the container case, so that text, mark
  // and icon end up on one line.
  if (std::string(gtk_widget_get_name(widget)) == "static-text") {
    out.push_back(StaticTextLine(widget));
    return;
  }
  if (GTK_IS_IMAGE(widget)) {
    const gchar* icon = nullptr;
    if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_ICON_NAME)
      gtk_image_get_icon_name(GTK_IMAGE(widget), &icon, nullptr);
    if (icon != nullptr) out.push_back(std::string("  icon ") + icon);
    // A pixbuf has no icon name, so the widget's own name stands in for it, followed by the size:
    // "icon logo 32x32" for a widget named "logo". Images stored in other ways write nothing.
    if (gtk_image_get_storage_type(GTK_IMAGE(widget)) == GTK_IMAGE_PIXBUF) {
      GdkPixbuf* pixbuf = gtk_image_get_pixbuf(GTK_IMAGE(widget));
      out.push_back(std::string("  icon ") + gtk_widget_get_name(widget) + " " +
                    std::to_string(gdk_pixbuf_get_width(pixbuf)) + "x" +
                    std::to_string(gdk_pixbuf_get_height(pixbuf)));
    }
    return;
  }
  // The area's allocation and the picture's size are written side by side so that scaling can be
  // told: "image 64x64 picture 128x128".
  if (GTK_IS_DRAWING_AREA(widget)) {
    GtkAllocation at;
    gtk_widget_get_allocation(widget, &at);
    int width = 0, height = 0;
    std::string picture = ShownPictureSize(widget, &width, &height)
                              ? std::to_string(width) + "x" + std::to_string(height)
                              : "none";
    out.push_back("  image " + std::to_string(at.width) + "x" + std::to_string(at.height) +
                  " picture " + picture);
    return;
  }
  // gtk_container_forall also visits internal children, which gtk_container_get_children leaves
  // out. A widget that is neither known above nor a container writes nothing.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), WalkChild, &out);
}

// The top widget stays the same through the recursion, so that places are measured from the
// window's corner and not from the parent's.
void PlaceAll(GtkWidget* top, GtkWidget* widget, Lines& out) {
  if (!gtk_widget_get_visible(widget)) return;
  bool button = GTK_IS_BUTTON(widget), label = GTK_IS_LABEL(widget);
  if (button || label) {
    int x = 0, y = 0;
    gtk_widget_translate_coordinates(widget, top, 0, 0, &x, &y);
    std::string text = button ? ButtonText(widget) : gtk_label_get_text(GTK_LABEL(widget));
    out.push_back(std::string("  ") + (button ? "button " : "label ") + Quoted(text) + " at " +
                  std::to_string(x) + "," + std::to_string(y) + " size " +
                  std::to_string(gtk_widget_get_allocated_width(widget)) + "x" +
                  std::to_string(gtk_widget_get_allocated_height(widget)));
    // Stops here so that the label inside a button is not listed a second time.
    if (button) return;
  }
  if (GTK_IS_CONTAINER(widget)) {
    GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
    for (GList* each = children; each != nullptr; each = each->next)
      PlaceAll(top, GTK_WIDGET(each->data), out);
    g_list_free(children);
  }
}

// A window that was given no name reports its type's name, so anything but the two dialog names
// gives an empty kind.
std::string Kind(GtkWindow* window) {
  const char* kind = gtk_widget_get_name(GTK_WIDGET(window));
  return kind != nullptr && (std::string(kind) == "alert" || std::string(kind) == "choose") ? kind
                                                                                            : "";
}

// The labels of an alert, message first.
void Labels(GtkWidget* widget, Lines& out) {
  // The walk is depth first in the containers' order, which LookAlert relies on to tell the
  // message from the explanation.
  if (!gtk_widget_get_visible(widget)) return;
  if (GTK_IS_LABEL(widget)) {
    out.push_back(gtk_label_get_text(GTK_LABEL(widget)));
    return;
  }
  // Buttons are passed over, or their captions would count among the alert's texts.
  if (GTK_IS_BUTTON(widget) || !GTK_IS_CONTAINER(widget)) return;
  GList* children = gtk_container_get_children(GTK_CONTAINER(widget));
  for (GList* each = children; each != nullptr; each = each->next)
    Labels(GTK_WIDGET(each->data), out);
  g_list_free(children);
}

// Which part of the choose dialog holds the focus.
std::string ChoosePart(GtkWidget* focus) {
  // The tests go from the special to the general: a place button and a button of the path bar are
  // told by what they are or where they sit, and the rest by their widget name, with "location"
  // written as "path".
  if (focus == nullptr) return "none";
  if (!PlaceName(focus).empty()) return "places";
  GtkWidget* parent = gtk_widget_get_parent(focus);
  if (parent != nullptr && std::string(gtk_widget_get_name(parent)) == "path-bar") return "bar";
  std::string name = gtk_widget_get_name(focus);
  if (name == "location") return "path";
  return name;
}

// The cursor is the list's selected row, "none" without one. The path is added just while the
// dialog has an entry named "location".
std::string LookChoose(GtkWindow* dialog) {
  GtkWidget* top = GTK_WIDGET(dialog);
  std::string folder = ChooseFolder(dialog);
  GtkWidget* list = FindNamed(top, "list");
  std::string cursor = list == nullptr ? "" : SelectedRow(GTK_TREE_VIEW(list));
  std::string line = "look choose folder " + Quoted(folder) + " cursor " +
                     (cursor.empty() ? std::string("none") : Quoted(cursor)) + " focus " +
                     ChoosePart(gtk_window_get_focus(dialog));
  if (GtkWidget* entry = FindNamed(top, "location"))
    line += " path " + Quoted(gtk_entry_get_text(GTK_ENTRY(entry)));
  return line;
}

// The first label is taken as the message and the second as the explanation; further ones are
// ignored. A focus on something other than a button reads "none".
std::string LookAlert(GtkWindow* alert) {
  Lines labels;
  Labels(GTK_WIDGET(alert), labels);
  std::string line = "look alert " + Quoted(labels.empty() ? "" : labels[0]);
  if (labels.size() > 1) line += " explanation " + Quoted(labels[1]);
  GtkWidget* focus = gtk_window_get_focus(alert);
  return line + " focus " +
         (focus != nullptr && GTK_IS_BUTTON(focus) ? Quoted(ButtonText(focus)) : "none");
}

// The title of the menu dropped down from the window's bar, or empty.
std::string OpenMenu(WindowView* view) {
  // The view is null when the front window is none of the backend's visible windows, and Look
  // passes it on untested.
  if (view == nullptr || view->Menus() == nullptr) return "";
  for (GtkWidget* title : view->Menus()->Titles()) {
    GtkWidget* menu = gtk_menu_item_get_submenu(GTK_MENU_ITEM(title));
    if (menu != nullptr && gtk_widget_get_visible(menu)) return ItemText(title);
  }
  return "";
}

}  // namespace

// The path bar's active toggle marks the folder; with no bar or no active toggle the result is
// empty. The scripted choice compares this value before and after opening a row to learn whether
// the dialog moved.
std::string ChooseFolder(GtkWindow* dialog) {
  std::string folder;
  if (GtkWidget* bar = FindNamed(GTK_WIDGET(dialog), "path-bar")) {
    GList* parts = gtk_container_get_children(GTK_CONTAINER(bar));
    for (GList* each = parts; each != nullptr; each = each->next) {
      if (gtk_toggle_button_get_active(GTK_TOGGLE_BUTTON(each->data)))
        folder = static_cast<const char*>(g_object_get_data(G_OBJECT(each->data), "folder"));
    }
    g_list_free(parts);
  }
  return folder;
}

void Dump(GtkWindow* window, Lines& out) {
  const char* title = gtk_window_get_title(window);
  std::string kind = Kind(window);
  out.push_back("window " + Quoted(title ? title : "") +
                (gtk_window_get_modal(window) ? " modal" : "") + (kind.empty() ? "" : " " + kind));
  Walk(GTK_WIDGET(window), out);
}

// The window is both the origin of the places and the start of the walk.
void Geometry(GtkWindow* window, Lines& out) {
  GtkWidget* top = GTK_WIDGET(window);
  out.push_back("geometry " + std::to_string(gtk_widget_get_allocated_width(top)) + "x" +
                std::to_string(gtk_widget_get_allocated_height(top)));
  PlaceAll(top, top, out);
}

// The scripted "icons" step waits while this gives exactly "icons" or "icons default", so a change
// of these words has to be made there too.
std::string Icons(GtkWindow* window) {
  GList* icons = gtk_window_get_icon_list(window);
  std::string sizes;
  for (GList* each = icons; each != nullptr; each = each->next) {
    auto* icon = GDK_PIXBUF(each->data);
    sizes += " " + std::to_string(gdk_pixbuf_get_width(icon)) + "x" +
             std::to_string(gdk_pixbuf_get_height(icon));
  }
  g_list_free(icons);
  GList* fallback = gtk_window_get_default_icon_list();
  std::string line = "icons" + sizes + (fallback != nullptr ? " default" : "");
  g_list_free(fallback);
  return line;
}

// Asks the window system for the property instead of GTK, so the window must be realized. When the
// property cannot be read, both names come out empty.
std::string ClassOf(GtkWindow* window) {
  GdkAtom type = GDK_NONE;
  gint format = 0, length = 0;
  guchar* data = nullptr;
  G_GNUC_BEGIN_IGNORE_DEPRECATIONS
  bool found = gdk_property_get(
      gtk_widget_get_window(GTK_WIDGET(window)), gdk_atom_intern_static_string("WM_CLASS"),
      gdk_atom_intern_static_string("STRING"), 0, 1024, FALSE, &type, &format, &length, &data);
  G_GNUC_END_IGNORE_DEPRECATIONS
  // Two NUL-terminated strings: the instance's name, then the class.
  std::string value = found && data != nullptr
                          ? std::string(reinterpret_cast<char*>(data), static_cast<size_t>(length))
                          : std::string();
  g_free(data);
  // For the bytes "app\0App\0" the first NUL is at 3: the instance is "app", the rest is "App\0",
  // and its closing NUL is dropped below. Without a NUL the whole value is the instance and the
  // class is empty.
  size_t nul = value.find('\0');
  std::string instance = value.substr(0, nul);
  std::string klass = nul == std::string::npos ? "" : value.substr(nul + 1);
  if (!klass.empty() && klass.back() == '\0') klass.pop_back();
  return "class " + Quoted(instance) + " " + Quoted(klass);
}

// Goes from what covers most to what covers least: a dialog, then a dropped-down menu, then the
// window's own focus. An open menu therefore hides the focus behind it.
std::string Look(GtkBackend& backend, GtkWindow* front) {
  if (front == nullptr) return "look nothing";
  std::string kind = Kind(front);
  if (kind == "choose") return LookChoose(front);
  if (kind == "alert") return LookAlert(front);
  WindowView* view = nullptr;
  for (WindowView* each : backend.VisibleWindows()) {
    if (each->Widget() == front) view = each;
  }
  std::string menu = OpenMenu(view);
  if (!menu.empty()) return "look menu " + Quoted(menu);
  GtkWidget* focus = gtk_window_get_focus(front);
  ControlRef control = view == nullptr ? nullptr : view->ViewOf(focus);
  std::string name = "none";
  // A focused button is named by its caption even when it shows a control; other controls are
  // given by kind and signature.
  if (focus != nullptr && GTK_IS_BUTTON(focus))
    name = Quoted(ButtonText(focus));
  else if (control != nullptr)
    name = std::string(ViewKindName(control->kind)) + " " + FourCharText(control->id.signature);
  const char* title = gtk_window_get_title(front);
  return "look window " + Quoted(title ? title : "") + " focus " + name;
}

void Menus(GtkBackend& backend, GtkWindow* front, Lines& out) {
  WindowView* view = nullptr;
  for (WindowView* each : backend.VisibleWindows()) {
    if (each->Widget() == front) view = each;
  }
  if (view == nullptr || view->Menus() == nullptr) return;
  // Each menu's items brought up to date, as showing it does.
  InputUpdateMenuBarStatus();
  // The order counts: the model's status is updated first, then the widgets from the model, and
  // the loop below reads the text and sensitivity from the widgets.
  for (auto& menu : MenuBar()) view->Menus()->UpdateMenu(menu.get());
  for (auto& binding : view->Menus()->Bindings()) {
    // Item numbers start at 1, so item 3 is items[2]; a binding with item 0 has no entry in the
    // menu's items and must be skipped before the index is taken.
    if (binding->item == 0) continue;
    const MenuItem& item = binding->menu->items[binding->item - 1];
    out.push_back("menu " + std::to_string(binding->menu->id) + " item " +
                  std::to_string(binding->item) + " " + Quoted(ItemText(binding->widget)) +
                  (item.command ? " " + FourCharText(item.command) : "") +
                  (gtk_widget_get_sensitive(binding->widget) ? " enabled" : " disabled"));
  }
}

bool Screenshot(GtkWindow* window, const std::string& path, int* width, int* height) {
  GtkWidget* widget = GTK_WIDGET(window);
  *width = gtk_widget_get_allocated_width(widget);
  *height = gtk_widget_get_allocated_height(widget);
  // One pixel for each unit of the allocation, whatever the display's scale factor. The size is
  // already handed back at this point, even if writing fails later.
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, *width, *height);
  cairo_t* cr = cairo_create(surface);
  // Draws the widget tree afresh into the surface instead of copying the screen, so windows lying
  // over it do not show. The window needs its layout beforehand.
  gtk_widget_draw(widget, cr);
  cairo_destroy(cr);
  cairo_status_t status = cairo_surface_write_to_png(surface, path.c_str());
  cairo_surface_destroy(surface);
  return status == CAIRO_STATUS_SUCCESS;
}

}  // namespace hooks
