// The desktop's choose dialog over its session.
#include "backends/gtk/ChooseDialog.h"

#include <vector>

#include "backends/gtk/AppIcon.h"
#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/GtkKeys.h"
#include "toolbox/ApplicationInfo.h"
#include "toolbox/ToolboxText.h"

namespace {

// Shows a choosing session as a modal GTK window and hands the user's input back to it. The
// handlers for keys and clicks turn each event into a session call and then run Refresh, which
// reads the session's state back into the widgets. Changing a widget can fire the very signals the
// handlers listen to, so mRefilling and mSettingEntry mark the dialog's own changes and the
// handlers leave those alone. RunChooseSession keeps the dialog on its stack, runs it until the
// session is done or the window is destroyed, and abandons a session left unfinished.
enum { kResponseChoose = 1, kResponseCancel = 2 };

// The package test comes first, so an item with both flags set gets the application's icon and not
// the folder's.
const char* IconName(const NavItem& item) {
  if (item.isPackage) return "application-x-executable";
  if (item.isFolder) return "folder";
  return "text-x-generic";
}

// A file name's bytes as text a label can show.
std::string Displayed(const std::string& name) {
  // Bytes that are not valid in the file name's encoding come back replaced, so the result is
  // always text a label accepts but may no longer name the file. Paths that are acted on are
  // therefore kept apart, in their raw form.
  gchar* text = g_filename_display_name(name.c_str());
  std::string shown = text;
  g_free(text);
  return shown;
}

// "Choose your copy of Velmara — Velmara Update": the message, then the
// application's name, as desktop windows are titled.
std::string Title(const std::string& message) {
  // Full stops and spaces at the end are dropped before the dash is added, so "Choose a folder. "
  // becomes "Choose a folder". A message of nothing else leaves the application's name alone.
  std::string title = message;
  while (!title.empty() && (title.back() == '.' || title.back() == ' ')) title.pop_back();
  std::string name = ApplicationName();
  return title.empty() ? name : title + " \u2014 " + name;
}

// The switch has no default, so a compiler can warn when a new kind is not handled. A volume
// leaves the switch for the last return, which also answers for a value outside the enumeration.
const char* PlaceIcon(NavPlace::Kind kind) {
  switch (kind) {
    case NavPlace::Kind::kHome:
      return "user-home";
    case NavPlace::Kind::kApplications:
      return "folder";
    case NavPlace::Kind::kComputer:
      return "drive-harddisk";
    case NavPlace::Kind::kVolume:
      break;
  }
  return "drive-removable-media";
}

// The name a screen reader gives a widget that shows no text of its own.
void Name(GtkWidget* widget, const std::string& name) {
  atk_object_set_name(gtk_widget_get_accessible(widget), name.c_str());
}

}  // namespace

// Builds the widgets, connects the signals, shows the window and then lets Refresh fill it. The
// first Refresh lists the rows and the path bar when the session's listing number differs from 0,
// the value mListing starts with.
ChooseDialog::ChooseDialog(ChooseSession& session, GtkWindow* parent)
    : mSession(session), mBrowser(session.Browser()) {
  const NavBrowser& browser = mBrowser;
  mDialog = gtk_dialog_new();
  gtk_widget_set_name(mDialog, "choose");
  gtk_window_set_title(Widget(), Title(browser.message).c_str());
  gtk_window_set_modal(Widget(), TRUE);
  // With a parent the window manager keeps the dialog above it; without one the dialog is centred
  // on the screen.
  if (parent != nullptr) {
    gtk_window_set_transient_for(Widget(), parent);
    gtk_window_set_position(Widget(), GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(Widget(), GTK_WIN_POS_CENTER);
  }
  gtk_window_set_default_size(Widget(), 720, 460);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(mDialog));
  gtk_box_set_spacing(GTK_BOX(content), 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 8);
  if (!browser.message.empty()) {
    GtkWidget* message = gtk_label_new(browser.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_box_pack_start(GTK_BOX(content), message, FALSE, FALSE, 0);
  }
  GtkWidget* panes = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  // MakePlaces also fills mPlaceButtons, which ShowFocus needs, so it has to run before the first
  // Refresh.
  gtk_box_pack_start(GTK_BOX(panes), MakePlaces(), FALSE, FALSE, 0);
  GtkWidget* browsing = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(panes), browsing, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), panes, TRUE, TRUE, 0);

  // The path bar: the enclosing folder's button, then one button for each
  // folder on the way down to the current one. When they do not fit, the bar
  // shows its end, so the current folder is always in view.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  mUp = gtk_button_new_from_icon_name("go-up", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_name(mUp, "up");
  gtk_widget_set_tooltip_text(mUp, ToolboxText("Enclosing Folder").c_str());
  Name(mUp, ToolboxText("Enclosing Folder"));
  g_signal_connect(mUp, "clicked", G_CALLBACK(OnUp), this);
  gtk_box_pack_start(GTK_BOX(row), mUp, FALSE, FALSE, 0);
  GtkWidget* pathScroll = gtk_scrolled_window_new(nullptr, nullptr);
  // The external policy shows no scroll bar yet lets the buttons be wider than the view. With the
  // never policy here a deep folder would force the whole dialog wider.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pathScroll), GTK_POLICY_EXTERNAL,
                                 GTK_POLICY_NEVER);
  // This signal tells of a new extent or page size, not of a new position, so it comes when
  // buttons are added or the dialog is resized.
  g_signal_connect(gtk_scrolled_window_get_hadjustment(GTK_SCROLLED_WINDOW(pathScroll)), "changed",
                   G_CALLBACK(OnPathBarResized), nullptr);
  mPathBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(mPathBar, "path-bar");
  Name(mPathBar, ToolboxText("Path"));
  gtk_style_context_add_class(gtk_widget_get_style_context(mPathBar), "linked");
  gtk_container_add(GTK_CONTAINER(pathScroll), mPathBar);
  gtk_box_pack_start(GTK_BOX(row), pathScroll, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(browsing), row, FALSE, FALSE, 0);

  // The typed path: shown while one is typed. The session takes the keys;
  // text pasted into the entry is handed to it as typed.
  mEntry = gtk_entry_new();
  gtk_widget_set_name(mEntry, "location");
  Name(mEntry, ToolboxText("Location"));
  // Keeps gtk_widget_show_all at the end of the constructor from showing the entry; only Refresh
  // shows it, while the session has a path open.
  gtk_widget_set_no_show_all(mEntry, TRUE);
  g_signal_connect(mEntry, "insert-text", G_CALLBACK(OnEntryInsert), this);
  g_signal_connect(mEntry, "delete-text", G_CALLBACK(OnEntryDelete), this);
  g_signal_connect(mEntry, "button-press-event", G_CALLBACK(OnEntryClicked), this);
  gtk_box_pack_start(GTK_BOX(browsing), mEntry, FALSE, FALSE, 0);

  // The store's first reference belongs to this object and the tree view takes its own, so the
  // destructor can release the store even after the window is gone.
  mItems = gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_UINT64);
  mList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(mItems));
  gtk_widget_set_name(mList, "list");
  Name(mList, ToolboxText("Folder contents"));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(mList), FALSE);
  // Typing a name is the session's; the list's own search stays out.
  gtk_tree_view_set_enable_search(GTK_TREE_VIEW(mList), FALSE);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_add_attribute(column, icon, "icon-name", kIcon);
  GtkCellRenderer* name = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, name, TRUE);
  gtk_tree_view_column_add_attribute(column, name, "text", kName);
  gtk_tree_view_append_column(GTK_TREE_VIEW(mList), column);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mList));
  // The mode comes from the browser once, here; a later change of allowMultiple would not reach
  // the list.
  gtk_tree_selection_set_mode(
      selection, browser.allowMultiple ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
  g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), this);
  g_signal_connect(mList, "row-activated", G_CALLBACK(OnRowActivated), this);
  GtkWidget* listScroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(listScroll), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(listScroll), mList);
  gtk_box_pack_start(GTK_BOX(browsing), listScroll, TRUE, TRUE, 0);

  mCancel = gtk_button_new_with_label(ToolboxText("Cancel").c_str());
  gtk_widget_set_name(mCancel, "cancel");
  // An action widget's click arrives as the dialog's response with this number, so both buttons
  // and the close box end up in OnResponse.
  gtk_dialog_add_action_widget(GTK_DIALOG(mDialog), mCancel, kResponseCancel);
  mChoose = gtk_button_new_with_label(ToolboxText("Choose").c_str());
  gtk_widget_set_name(mChoose, "choose");
  // Has to come before gtk_dialog_set_default_response, which finds the button by its response
  // number and makes it the default; only a widget that can be the default may become it.
  gtk_widget_set_can_default(mChoose, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(mChoose), "suggested-action");
  gtk_dialog_add_action_widget(GTK_DIALOG(mDialog), mChoose, kResponseChoose);
  gtk_dialog_set_default_response(GTK_DIALOG(mDialog), kResponseChoose);
  g_signal_connect(mDialog, "response", G_CALLBACK(OnResponse), this);
  // Connected to the window itself, this handler sees a key before GTK passes it to the focused
  // widget, so the session decides what it does.
  g_signal_connect(mDialog, "key-press-event", G_CALLBACK(OnKeyPress), this);
  g_signal_connect(mDialog, "destroy", G_CALLBACK(OnDestroy), this);

  GiveIconOnceMapped(Widget());
  // The widgets are shown before Refresh, which then shows or hides the entry and puts the focus
  // where the session has it.
  gtk_widget_show_all(mDialog);
  Refresh();
}

// A window still there is destroyed here. After OnDestroy has run the widget pointers may no
// longer be valid, so then only the store, held by a reference of its own, is touched.
ChooseDialog::~ChooseDialog() {
  if (!mDestroyed) {
    // Each call reaches only the handlers on the one object it names, so the window, the entry and
    // the selection are named in turn. Destroying the window then does not call their handlers on
    // a dialog that is itself going away.
    g_signal_handlers_disconnect_by_data(mDialog, this);
    g_signal_handlers_disconnect_by_data(mEntry, this);
    g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(mList)), this);
    gtk_widget_destroy(mDialog);
  }
  g_object_unref(mItems);
}

void ChooseDialog::Refresh() {
  // Handlers call Refresh without asking whether their session call ended the dialog. Once it is
  // done the widgets may be gone, so nothing below may run.
  if (Done()) return;
  // The number changes with a new listing, so moving the cursor or typing does not rebuild the
  // rows and the path bar.
  if (mListing != mSession.Listing()) {
    mListing = mSession.Listing();
    RefillRows();
    RefillPathBar();
  }
  // Comes after the rows are refilled, since the cursor's row must exist in the list before it can
  // be selected.
  ShowCursor();
  if (mSession.PathOpen()) {
    if (mSession.PathText() != gtk_entry_get_text(GTK_ENTRY(mEntry))) {
      // gtk_entry_set_text deletes the old text and inserts the new through the same signals a
      // paste uses. Without the flag OnEntryDelete and OnEntryInsert would stop both and send the
      // text to the session as typed keys.
      mSettingEntry = true;
      gtk_entry_set_text(GTK_ENTRY(mEntry), mSession.PathText().c_str());
      mSettingEntry = false;
    }
    gtk_widget_show(mEntry);
    gtk_editable_set_position(GTK_EDITABLE(mEntry), -1);
  } else {
    gtk_widget_hide(mEntry);
  }
  // Set before ShowFocus, because a button that is not sensitive cannot take the focus; the entry
  // is shown before it for a like reason.
  gtk_widget_set_sensitive(mChoose, mSession.CanChoose());
  ShowFocus();
}

void ChooseDialog::RefillRows() {
  // Clearing the store drops the selection, which would otherwise reach OnSelectionChanged as if
  // the user had clicked.
  mRefilling = true;
  gtk_list_store_clear(mItems);
  // Rows are added in the order of the browser's items, so a row's number is its item's index.
  // ShowCursor, OnRowActivated and OnSelectionChanged rely on that; sorting the store would break
  // them.
  for (size_t index = 0; index < mBrowser.items.size(); ++index) {
    const NavItem& item = mBrowser.items[index];
    GtkTreeIter row;
    // Position -1 appends the row, and the last -1 ends the list of columns. The index is cast
    // because a variable argument must have exactly the width the column's type reads.
    gtk_list_store_insert_with_values(mItems, &row, -1, kIcon, IconName(item), kName,
                                      Displayed(item.name).c_str(), kIndex,
                                      static_cast<guint64>(index), -1);
  }
  mRefilling = false;
}

// The cursor row selected, and in view, as the session has it.
void ChooseDialog::ShowCursor() {
  mRefilling = true;
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mList));
  if (mBrowser.items.empty()) {
    gtk_tree_selection_unselect_all(selection);
  } else {
    // The list is flat, so a path is one number: cursor 3 gives the path "3". The -1 ends the
    // numbers.
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(mSession.Cursor()), -1);
    GtkTreePath* now = nullptr;
    gtk_tree_view_get_cursor(GTK_TREE_VIEW(mList), &now, nullptr);
    // The path is null while the list has no cursor. Setting a cursor also resets the selection to
    // its row, so it is skipped when the cursor already stands there.
    if (now == nullptr || gtk_tree_path_compare(now, path) != 0)
      gtk_tree_view_set_cursor(GTK_TREE_VIEW(mList), path, nullptr, FALSE);
    // The cursor's row can be unselected though the cursor has not moved, as after a click with
    // Control held. OnSelectionChanged then finds no row and calls Refresh, and the row is
    // selected again here.
    if (!gtk_tree_selection_path_is_selected(selection, path))
      gtk_tree_selection_select_path(selection, path);
    // Without alignment the list scrolls no further than needed, and not at all when the row is
    // already in view.
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(mList), path, nullptr, FALSE, 0, 0);
    if (now != nullptr) gtk_tree_path_free(now);
    gtk_tree_path_free(path);
  }
  // Page Up and Page Down move by what the list shows.
  GtkTreePath* first = nullptr;
  GtkTreePath* last = nullptr;
  // Fails when no row is visible, as in an empty folder; the session then keeps its last page size
  // and there are no paths to free.
  if (gtk_tree_view_get_visible_range(GTK_TREE_VIEW(mList), &first, &last)) {
    gint top = gtk_tree_path_get_indices(first)[0], bottom = gtk_tree_path_get_indices(last)[0];
    // Both ends count: rows 4 to 13 in view make a page of 13 - 4 + 1 = 10.
    mSession.SetPageRows(static_cast<size_t>(bottom) - static_cast<size_t>(top) + 1);
    gtk_tree_path_free(first);
    gtk_tree_path_free(last);
  }
  mRefilling = false;
}

void ChooseDialog::ShowFocus() {
  // The list is the fallback: it takes the focus when a place or path bar cursor has no button to
  // match.
  GtkWidget* widget = mList;
  switch (mSession.Focus()) {
    case ChooseSession::Part::kPlaces:
      if (mSession.PlaceCursor() < mPlaceButtons.size())
        widget = mPlaceButtons[mSession.PlaceCursor()];
      break;
    case ChooseSession::Part::kUp:
      widget = mUp;
      break;
    case ChooseSession::Part::kPathBar:
      if (mSession.PathBarCursor() < mBarButtons.size())
        widget = mBarButtons[mSession.PathBarCursor()];
      break;
    case ChooseSession::Part::kPath:
      widget = mEntry;
      break;
    case ChooseSession::Part::kCancel:
      widget = mCancel;
      break;
    case ChooseSession::Part::kChoose:
      widget = mChoose;
      break;
    case ChooseSession::Part::kList:
      break;
  }
  if (!gtk_widget_is_focus(widget)) gtk_widget_grab_focus(widget);
  // Taking the focus can select all of an entry's text. Moving the caret to the end clears that
  // selection and leaves it where typing goes on.
  if (widget == mEntry) gtk_editable_set_position(GTK_EDITABLE(mEntry), -1);
}

void ChooseDialog::RefillPathBar() {
  gtk_container_foreach(
      GTK_CONTAINER(mPathBar), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); },
      nullptr);
  // The buttons were just destroyed, so the pointers to them must go before new ones are added.
  mBarButtons.clear();
  const std::string& folder = mBrowser.folder;
  // "/", then one button for each folder on the way: "/a", "/a/b", ...
  for (const std::string& path : mSession.PathBarFolders()) {
    // "/usr/lib" has its last slash at 4, so the label is what starts at 5, "lib". The root is
    // kept whole, as the same cut would leave it an empty label.
    std::string label = path == "/" ? path : path.substr(path.rfind('/') + 1);
    // The current folder's button stands pressed.
    GtkWidget* button = gtk_toggle_button_new_with_label(Displayed(label).c_str());
    // Done before the handler is connected: setting a toggle button active emits "clicked", which
    // would run OnPathButton while the bar is still being built.
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), path == folder);
    // The button keeps its own copy of the raw path and frees it when it goes. The label cannot
    // serve, being only the last part and perhaps altered for display.
    g_object_set_data_full(G_OBJECT(button), "folder", g_strdup(path.c_str()), g_free);
    g_signal_connect(button, "clicked", G_CALLBACK(OnPathButton), this);
    gtk_box_pack_start(GTK_BOX(mPathBar), button, FALSE, FALSE, 0);
    // The constructor's gtk_widget_show_all does not reach buttons made later, so each is shown by
    // itself.
    gtk_widget_show(button);
    mBarButtons.push_back(button);
  }
  // The root has no enclosing folder to go to.
  gtk_widget_set_sensitive(mUp, folder != "/");
}

gboolean ChooseDialog::OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  KeyPress key;
  // A key that has no counterpart for the session goes on to GTK. Any other is consumed by
  // returning TRUE, so the focused widget does not act on it a second time.
  if (!KeyFromGdk(event, &key)) return FALSE;
  dialog->mSession.Key(key);
  dialog->Refresh();
  return TRUE;
}

void ChooseDialog::OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*,
                                  gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  // The numbers belong to the path and are not freed; the first is the row, and so the item's
  // index.
  gint* indices = gtk_tree_path_get_indices(path);
  if (indices != nullptr && indices[0] >= 0)
    dialog->mSession.Activate(static_cast<size_t>(indices[0]));
  dialog->Refresh();
}

void ChooseDialog::OnSelectionChanged(GtkTreeSelection* selection, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  // Refresh below selects rows itself, so without this test the handler would call itself through
  // ShowCursor.
  if (dialog->mRefilling) return;
  // A click on a row: the session's cursor goes there.
  GList* rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
  // The list is null when the click left no row selected; Refresh then selects the cursor's row
  // again. With several rows the first one counts.
  if (rows != nullptr) {
    gint* at = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(rows->data));
    if (at != nullptr && at[0] >= 0) dialog->mSession.Select(static_cast<size_t>(at[0]));
  }
  // Both the list and the paths in it belong to the caller.
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  dialog->Refresh();
}

void ChooseDialog::OnResponse(GtkDialog*, gint response, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  if (response == kResponseChoose)
    dialog->mSession.PressChoose();
  else
    dialog->mSession.PressCancel();  // Cancel or the close box
  dialog->Refresh();
}

void ChooseDialog::OnUp(GtkButton*, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  dialog->mSession.GoUp();
  dialog->Refresh();
}

void ChooseDialog::OnPathButton(GtkButton* button, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  auto* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "folder"));
  if (folder == nullptr) return;
  // Copied: refilling the bar destroys the button that holds it.
  std::string path = folder;
  // A click on the current folder does not go there again. The bar is still refilled below,
  // because Refresh does so only for a new listing and the clicked button would otherwise stay
  // released.
  if (path != dialog->mBrowser.folder) dialog->mSession.GoTo(path);
  // The button clicked toggled itself: the bar shows the folder again.
  dialog->RefillPathBar();
  dialog->Refresh();
}

// The places, as a column of flat buttons, as wide as their names.
GtkWidget* ChooseDialog::MakePlaces() {
  GtkWidget* column = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(column, "places");
  Name(column, ToolboxText("Places"));
  for (const NavPlace& place : mSession.Places()) {
    GtkWidget* button = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(button), GTK_RELIEF_NONE);
    Name(button, Displayed(place.name));
    // Added in the session's order, so that its place cursor is an index into this vector.
    mPlaceButtons.push_back(button);
    GtkWidget* inside = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_box_pack_start(GTK_BOX(inside),
                       gtk_image_new_from_icon_name(PlaceIcon(place.kind), GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* label = gtk_label_new(Displayed(place.name).c_str());
    gtk_label_set_ellipsize(GTK_LABEL(label), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(label), 0);
    gtk_box_pack_start(GTK_BOX(inside), label, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(button), inside);
    gtk_widget_set_tooltip_text(button, Displayed(place.path).c_str());
    g_object_set_data_full(G_OBJECT(button), "place", g_strdup(place.name.c_str()), g_free);
    // OnPlace reads this raw path; the label and the tooltip show only its displayable form.
    g_object_set_data_full(G_OBJECT(button), "folder", g_strdup(place.path.c_str()), g_free);
    g_signal_connect(button, "clicked", G_CALLBACK(OnPlace), this);
    gtk_box_pack_start(GTK_BOX(column), button, FALSE, FALSE, 0);
  }
  GtkWidget* scroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scroll), GTK_POLICY_NEVER,
                                 GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scroll), GTK_SHADOW_IN);
  // A label that may be shortened has a tiny least width. Passing on the natural width gives the
  // names their full room, and the request below keeps the pane at 150 pixels or more.
  gtk_scrolled_window_set_propagate_natural_width(GTK_SCROLLED_WINDOW(scroll), TRUE);
  gtk_widget_set_size_request(scroll, 150, -1);
  gtk_container_add(GTK_CONTAINER(scroll), column);
  return scroll;
}

void ChooseDialog::OnPlace(GtkButton* button, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  auto* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "folder"));
  // These buttons are made once and stay as long as the window, so the path needs no copy here,
  // unlike in OnPathButton.
  if (folder != nullptr) dialog->mSession.GoTo(folder);
  dialog->Refresh();
}

// The bar's end in view whenever its buttons or its width change.
void ChooseDialog::OnPathBarResized(GtkAdjustment* adjustment, gpointer) {
  // A bar 900 wide in a view of 600 ends at 300. When all buttons fit, the two are equal and the
  // end is 0.
  double end = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
  if (gtk_adjustment_get_value(adjustment) != end) gtk_adjustment_set_value(adjustment, end);
}

// Text put into the entry by the pointer (a paste) reaches the session as
// typed characters; the entry then shows what the session made of them.
void ChooseDialog::OnEntryInsert(GtkEditable* entry, gchar* text, gint length, gint*,
                                 gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  if (dialog->mSettingEntry) return;
  // The handler runs before GTK's own insertion, so stopping the signal here keeps the text out of
  // the entry until Refresh writes the session's version.
  g_signal_stop_emission_by_name(entry, "insert-text");
  // A negative length means the text runs to its terminating zero.
  std::string typed =
      length < 0 ? std::string(text) : std::string(text, static_cast<size_t>(length));
  for (const gchar* at = typed.c_str(); *at != '\0'; at = g_utf8_next_char(at)) {
    gunichar c = g_utf8_get_char_validated(at, -1);
    // These two values mean invalid and incomplete UTF-8. Reading stops there; the characters
    // before have already reached the session.
    if (c == static_cast<gunichar>(-1) || c == static_cast<gunichar>(-2)) break;
    // Control characters are left out, so a pasted line break or tab is not sent as a key: "a", a
    // line break and "b" arrive as "a" and "b".
    if (c >= 0x20 && c != 0x7F) dialog->mSession.Key(CharacterKey(c));
  }
  dialog->Refresh();
}

void ChooseDialog::OnEntryDelete(GtkEditable* entry, gint, gint, gpointer self) {
  // Only the dialog's own gtk_entry_set_text may delete. A cut by the pointer is stopped, as the
  // session would not know of it and the two texts would differ.
  if (!static_cast<ChooseDialog*>(self)->mSettingEntry)
    g_signal_stop_emission_by_name(entry, "delete-text");
}

gboolean ChooseDialog::OnEntryClicked(GtkWidget*, GdkEventButton*, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  // The session learns of the focus first; otherwise Refresh would move it back to where the
  // session last had it. Returning FALSE still lets the entry handle the click.
  dialog->mSession.SetFocus(ChooseSession::Part::kPath);
  dialog->Refresh();
  return FALSE;
}

// Destruction makes Done true, which ends the modal run, and tells Refresh and the destructor to
// leave the widgets alone.
void ChooseDialog::OnDestroy(GtkWidget*, gpointer self) {
  static_cast<ChooseDialog*>(self)->mDestroyed = true;
}

OSStatus GtkBackend::RunChooseSession(ChooseSession& session) {
  if (mDisplayGone) return kNavInvalidSystemConfigErr;
  ChooseDialog dialog(session, ParentForDialog());
  RunModal(dialog.Widget(), [&] { return dialog.Done(); });
  // The window can be destroyed before the session has come to an end, so it is ended here. A
  // cancelled dialog also returns noErr; the outcome is in the session.
  if (!session.Done()) session.Abandon();
  return noErr;
}
