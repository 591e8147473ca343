// Finding the widgets a test step acts on, and acting on them.
#include "backends/gtk/hooks/Widgets.h"

namespace hooks {

std::string ButtonText(GtkWidget* button) {
  const gchar* label = gtk_button_get_label(GTK_BUTTON(button));
  if (label != nullptr) return label;
  // The label belongs to the button, but the tooltip comes back as a copy that must be freed. A
  // label that is set but empty still counts as a label, so the tooltip is not asked for.
  gchar* tip = gtk_widget_get_tooltip_text(button);
  std::string text = tip ? tip : "";
  g_free(tip);
  return text;
}

std::string PlaceName(GtkWidget* button) {
  auto* name = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "place"));
  return name == nullptr ? "" : name;
}

namespace {

// What a search looks for; the first widget for which `fits` answers true.
struct Search {
  // A plain function pointer holds only lambdas without captures, so what they compare with is
  // passed in as the search itself.
  bool (*fits)(GtkWidget* widget, const Search& search);
  std::string text;
  GType type = G_TYPE_NONE;
  bool place = false;
  GtkWidget* found = nullptr;
};

// Walks depth first, parent before children. An invisible widget ends the walk for everything
// below it. GTK keeps calling this for the remaining siblings after a match, so the test of
// `found` is what keeps the first match from being replaced.
void SearchIn(GtkWidget* widget, gpointer data) {
  auto* search = static_cast<Search*>(data);
  if (search->found != nullptr || !gtk_widget_get_visible(widget)) return;
  if (search->fits(widget, *search)) {
    search->found = widget;
    return;
  }
  // Unlike gtk_container_foreach, forall also visits a container's internal children.
  if (GTK_IS_CONTAINER(widget)) gtk_container_forall(GTK_CONTAINER(widget), SearchIn, data);
}

GtkWidget* Find(GtkWidget* top, Search search) {
  if (top == nullptr) return nullptr;
  SearchIn(top, &search);
  return search.found;
}

}  // namespace

GtkWidget* FindOfType(GtkWidget* top, GType type, const std::string& text, bool place) {
  Search search;
  search.type = type;
  search.text = text;
  search.place = place;
  search.fits = [](GtkWidget* widget, const Search& search) {
    // Subclasses of the type pass too. Text and place matter only when the type asked for is
    // GTK_TYPE_BUTTON itself; for other types the first visible one is taken.
    if (!G_TYPE_CHECK_INSTANCE_TYPE(widget, search.type)) return false;
    if (search.type != GTK_TYPE_BUTTON) return true;
    bool isPlace = g_object_get_data(G_OBJECT(widget), "place") != nullptr;
    // With a place and an ordinary button both reading Home, `place` decides which one is found;
    // the other kind does not match.
    return isPlace ? search.place && PlaceName(widget) == search.text
                   : !search.place && ButtonText(widget) == search.text;
  };
  return Find(top, search);
}

GtkWidget* FindNamed(GtkWidget* top, const std::string& name) {
  Search search;
  search.text = name;
  search.fits = [](GtkWidget* widget, const Search& search) {
    // GTK answers with the type's name, such as GtkLabel, for a widget that was given no name.
    return search.text == gtk_widget_get_name(widget);
  };
  return Find(top, search);
}

GtkWidget* FindText(GtkWidget* top, const std::string& text) {
  Search search;
  search.text = text;
  search.fits = [](GtkWidget* widget, const Search& search) {
    if (GTK_IS_LABEL(widget)) return search.text == gtk_label_get_text(GTK_LABEL(widget));
    return GTK_IS_BUTTON(widget) && ButtonText(widget) == search.text;
  };
  return Find(top, search);
}

GtkTreePath* FindRow(GtkTreeView* list, const std::string& name) {
  GtkTreeModel* model = gtk_tree_view_get_model(list);
  GtkTreeIter row;
  // Steps through top-level rows only, and the first of several equal names wins.
  for (bool more = gtk_tree_model_get_iter_first(model, &row); more;
       more = gtk_tree_model_iter_next(model, &row)) {
    gchar* shown = nullptr;
    // Column 1 holds the name. The string is a copy, so it is freed on each pass, whether it
    // matches or not.
    gtk_tree_model_get(model, &row, 1, &shown, -1);
    bool match = shown != nullptr && name == shown;
    g_free(shown);
    if (match) return gtk_tree_model_get_path(model, &row);
  }
  return nullptr;
}

std::string SelectedRow(GtkTreeView* list) {
  GtkTreeModel* model = nullptr;
  GtkTreeIter row;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(list);
  std::string name;
  // This call also works on lists that allow several selected rows, where
  // gtk_tree_selection_get_selected may not be used. Only the first row is read; with no selection
  // the list is null and the name stays empty.
  GList* rows = gtk_tree_selection_get_selected_rows(selection, &model);
  if (rows != nullptr &&
      gtk_tree_model_get_iter(model, &row, static_cast<GtkTreePath*>(rows->data))) {
    gchar* shown = nullptr;
    gtk_tree_model_get(model, &row, 1, &shown, -1);
    if (shown != nullptr) name = shown;
    g_free(shown);
  }
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  return name;
}

// The window must already be realized, since its GdkWindow is where the event goes.
void SendKey(GtkWindow* window, guint key, GdkModifierType modifiers) {
  GdkWindow* target = gtk_widget_get_window(GTK_WIDGET(window));
  GdkDisplay* display = gdk_window_get_display(target);
  GdkKeymapKey* keys = nullptr;
  gint count = 0;
  // Looks up a physical key that yields this keyval on the current layout. The first entry is
  // used; if the layout has none, code and group are sent as 0.
  gdk_keymap_get_entries_for_keyval(gdk_keymap_get_for_display(display), key, &keys, &count);
  for (GdkEventType type : {GDK_KEY_PRESS, GDK_KEY_RELEASE}) {
    GdkEvent* event = gdk_event_new(type);
    // gdk_event_free drops a reference to the window, so the event needs one of its own.
    event->key.window = GDK_WINDOW(g_object_ref(target));
    event->key.send_event = TRUE;
    event->key.time = GDK_CURRENT_TIME;
    event->key.state = modifiers;
    event->key.keyval = key;
    event->key.hardware_keycode = count > 0 ? static_cast<guint16>(keys[0].keycode) : 0;
    event->key.group = count > 0 ? static_cast<guint8>(keys[0].group) : 0;
    gdk_event_set_device(event, gdk_seat_get_keyboard(gdk_display_get_default_seat(display)));
    // Dispatch is synchronous: the press has been handled before the release is built.
    gtk_main_do_event(event);
    gdk_event_free(event);
  }
  g_free(keys);
}

}  // namespace hooks
