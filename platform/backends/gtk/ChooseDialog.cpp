#include "backends/gtk/ChooseDialog.h"

#include <utility>
#include <vector>

#include "backends/gtk/GtkBackend.h"

namespace {

enum { kResponseChoose = 1, kResponseCancel = 2 };

const char* IconName(const NavItem& item) {
  if (item.isPackage) return "application-x-executable";
  if (item.isFolder) return "folder";
  return "text-x-generic";
}

// A file name's bytes as text a label can show.
std::string Displayed(const std::string& name) {
  gchar* text = g_filename_display_name(name.c_str());
  std::string shown = text;
  g_free(text);
  return shown;
}

}  // namespace

ChooseDialog::ChooseDialog(NavBrowser& browser, GtkWindow* parent) : mBrowser(browser) {
  mDialog = gtk_dialog_new();
  gtk_window_set_title(Widget(), "Choose");
  gtk_window_set_modal(Widget(), TRUE);
  if (parent != nullptr)
    gtk_window_set_transient_for(Widget(), parent);
  else
    gtk_window_set_position(Widget(), GTK_WIN_POS_CENTER);
  gtk_window_set_default_size(Widget(), 560, 420);

  GtkWidget* content = gtk_dialog_get_content_area(GTK_DIALOG(mDialog));
  gtk_box_set_spacing(GTK_BOX(content), 8);
  gtk_container_set_border_width(GTK_CONTAINER(content), 8);
  if (!browser.message.empty()) {
    GtkWidget* message = gtk_label_new(browser.message.c_str());
    gtk_label_set_line_wrap(GTK_LABEL(message), TRUE);
    gtk_label_set_xalign(GTK_LABEL(message), 0);
    gtk_box_pack_start(GTK_BOX(content), message, FALSE, FALSE, 0);
  }

  // The path bar: the enclosing folder's button, then one button for each
  // folder on the way down to the current one.
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  mUp = gtk_button_new_from_icon_name("go-up", GTK_ICON_SIZE_BUTTON);
  gtk_widget_set_tooltip_text(mUp, "Enclosing Folder");
  g_signal_connect(mUp, "clicked", G_CALLBACK(OnUp), this);
  gtk_box_pack_start(GTK_BOX(row), mUp, FALSE, FALSE, 0);
  GtkWidget* pathScroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(pathScroll), GTK_POLICY_AUTOMATIC,
                                 GTK_POLICY_NEVER);
  mPathBar = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(mPathBar), "linked");
  gtk_container_add(GTK_CONTAINER(pathScroll), mPathBar);
  gtk_box_pack_start(GTK_BOX(row), pathScroll, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(content), row, FALSE, FALSE, 0);

  mItems = gtk_list_store_new(kColumns, G_TYPE_STRING, G_TYPE_STRING, G_TYPE_UINT64);
  mList = gtk_tree_view_new_with_model(GTK_TREE_MODEL(mItems));
  gtk_tree_view_set_headers_visible(GTK_TREE_VIEW(mList), FALSE);
  gtk_tree_view_set_search_column(GTK_TREE_VIEW(mList), kName);
  GtkTreeViewColumn* column = gtk_tree_view_column_new();
  GtkCellRenderer* icon = gtk_cell_renderer_pixbuf_new();
  gtk_tree_view_column_pack_start(column, icon, FALSE);
  gtk_tree_view_column_add_attribute(column, icon, "icon-name", kIcon);
  GtkCellRenderer* name = gtk_cell_renderer_text_new();
  gtk_tree_view_column_pack_start(column, name, TRUE);
  gtk_tree_view_column_add_attribute(column, name, "text", kName);
  gtk_tree_view_append_column(GTK_TREE_VIEW(mList), column);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mList));
  gtk_tree_selection_set_mode(
      selection, browser.allowMultiple ? GTK_SELECTION_MULTIPLE : GTK_SELECTION_SINGLE);
  g_signal_connect(selection, "changed", G_CALLBACK(OnSelectionChanged), this);
  g_signal_connect(mList, "row-activated", G_CALLBACK(OnRowActivated), this);
  GtkWidget* listScroll = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(listScroll), GTK_SHADOW_IN);
  gtk_container_add(GTK_CONTAINER(listScroll), mList);
  gtk_box_pack_start(GTK_BOX(content), listScroll, TRUE, TRUE, 0);

  GtkWidget* cancel = gtk_button_new_with_label("Cancel");
  gtk_dialog_add_action_widget(GTK_DIALOG(mDialog), cancel, kResponseCancel);
  mChoose = gtk_button_new_with_label("Choose");
  gtk_widget_set_can_default(mChoose, TRUE);
  gtk_style_context_add_class(gtk_widget_get_style_context(mChoose), "suggested-action");
  gtk_dialog_add_action_widget(GTK_DIALOG(mDialog), mChoose, kResponseChoose);
  gtk_dialog_set_default_response(GTK_DIALOG(mDialog), kResponseChoose);
  g_signal_connect(mDialog, "response", G_CALLBACK(OnResponse), this);
  g_signal_connect(mDialog, "destroy", G_CALLBACK(OnDestroy), this);

  Refill();
  gtk_widget_show_all(mDialog);
  gtk_widget_grab_focus(mList);
}

ChooseDialog::~ChooseDialog() {
  if (!mDestroyed) {
    g_signal_handlers_disconnect_by_data(mDialog, this);
    g_signal_handlers_disconnect_by_data(gtk_tree_view_get_selection(GTK_TREE_VIEW(mList)), this);
    gtk_widget_destroy(mDialog);
  }
  g_object_unref(mItems);
}

void ChooseDialog::Refill() {
  mRefilling = true;
  gtk_list_store_clear(mItems);
  GtkTreeSelection* selection = gtk_tree_view_get_selection(GTK_TREE_VIEW(mList));
  for (size_t index = 0; index < mBrowser.items.size(); ++index) {
    const NavItem& item = mBrowser.items[index];
    GtkTreeIter row;
    gtk_list_store_insert_with_values(mItems, &row, -1, kIcon, IconName(item), kName,
                                      Displayed(item.name).c_str(), kIndex,
                                      static_cast<guint64>(index), -1);
  }
  GtkTreePath* first = nullptr;
  for (size_t index : mBrowser.selection) {
    GtkTreePath* path = gtk_tree_path_new_from_indices(static_cast<gint>(index), -1);
    gtk_tree_selection_select_path(selection, path);
    if (first == nullptr)
      first = path;
    else
      gtk_tree_path_free(path);
  }
  if (first != nullptr) {
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(mList), first, nullptr, FALSE);
    gtk_tree_view_scroll_to_cell(GTK_TREE_VIEW(mList), first, nullptr, TRUE, 0.5f, 0);
    gtk_tree_path_free(first);
  } else if (!mBrowser.items.empty()) {
    // A list that gets the focus without a cursor selects its first row; the
    // browser's selection is empty, so the cursor is set without one.
    GtkTreePath* top = gtk_tree_path_new_first();
    gtk_tree_view_set_cursor(GTK_TREE_VIEW(mList), top, nullptr, FALSE);
    gtk_tree_selection_unselect_all(selection);
    gtk_tree_path_free(top);
  }
  mRefilling = false;
  RefillPathBar();
  UpdateChooseButton();
}

void ChooseDialog::RefillPathBar() {
  gtk_container_foreach(
      GTK_CONTAINER(mPathBar), [](GtkWidget* child, gpointer) { gtk_widget_destroy(child); },
      nullptr);
  const std::string& folder = mBrowser.folder;
  // "/", then one button for each component: "/a", "/a/b", ...
  std::vector<std::pair<std::string, std::string>> parts{{"/", "/"}};
  std::string prefix;
  size_t at = 0;
  while (at < folder.size()) {
    size_t slash = folder.find('/', at);
    size_t end = slash == std::string::npos ? folder.size() : slash;
    if (end > at) {
      prefix += "/" + folder.substr(at, end - at);
      parts.emplace_back(folder.substr(at, end - at), prefix);
    }
    at = end + 1;
  }
  for (auto& [label, path] : parts) {
    // The current folder's button stands pressed.
    GtkWidget* button = gtk_toggle_button_new_with_label(Displayed(label).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(button), path == folder);
    g_object_set_data_full(G_OBJECT(button), "folder", g_strdup(path.c_str()), g_free);
    g_signal_connect(button, "clicked", G_CALLBACK(OnPathButton), this);
    gtk_box_pack_start(GTK_BOX(mPathBar), button, FALSE, FALSE, 0);
    gtk_widget_show(button);
  }
  gtk_widget_set_sensitive(mUp, folder != "/");
}

void ChooseDialog::UpdateChooseButton() {
  gtk_widget_set_sensitive(mChoose, !mBrowser.selection.empty());
}

void ChooseDialog::Activate(size_t index) {
  if (index >= mBrowser.items.size()) return;
  // A folder is opened; one the browser will not open (a package shown as
  // one item) is chosen, as a file is. A folder that cannot be read stays.
  if (mBrowser.items[index].isFolder) {
    OSStatus status = mBrowser.Open(index);
    if (status == noErr) Refill();
    if (status != paramErr) return;
  }
  if (mBrowser.Select({index})) mBrowser.Choose();
}

void ChooseDialog::OnRowActivated(GtkTreeView*, GtkTreePath* path, GtkTreeViewColumn*,
                                  gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  gint* indices = gtk_tree_path_get_indices(path);
  if (indices != nullptr && indices[0] >= 0) dialog->Activate(static_cast<size_t>(indices[0]));
}

void ChooseDialog::OnSelectionChanged(GtkTreeSelection* selection, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  if (dialog->mRefilling) return;
  std::vector<size_t> indexes;
  GList* rows = gtk_tree_selection_get_selected_rows(selection, nullptr);
  for (GList* each = rows; each != nullptr; each = each->next) {
    gint* at = gtk_tree_path_get_indices(static_cast<GtkTreePath*>(each->data));
    if (at != nullptr && at[0] >= 0) indexes.push_back(static_cast<size_t>(at[0]));
  }
  g_list_free_full(rows, reinterpret_cast<GDestroyNotify>(gtk_tree_path_free));
  dialog->mBrowser.Select(indexes);
  dialog->UpdateChooseButton();
}

void ChooseDialog::OnResponse(GtkDialog*, gint response, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  if (response == kResponseChoose)
    dialog->mBrowser.Choose();
  else
    dialog->mBrowser.Cancel();  // Cancel, Escape or the close box
}

void ChooseDialog::OnUp(GtkButton*, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  if (dialog->mBrowser.GoUp() == noErr) dialog->Refill();
}

void ChooseDialog::OnPathButton(GtkButton* button, gpointer self) {
  auto* dialog = static_cast<ChooseDialog*>(self);
  auto* folder = static_cast<const char*>(g_object_get_data(G_OBJECT(button), "folder"));
  if (folder == nullptr) return;
  // Copied: refilling the bar destroys the button that holds it.
  std::string path = folder;
  if (path != dialog->mBrowser.folder && dialog->mBrowser.GoTo(path) == noErr)
    dialog->Refill();
  else
    dialog->RefillPathBar();
}

void ChooseDialog::OnDestroy(GtkWidget*, gpointer self) {
  static_cast<ChooseDialog*>(self)->mDestroyed = true;
}

OSStatus GtkBackend::RunChooseSession(NavBrowser& browser) {
  if (mDisplayGone) return kNavInvalidSystemConfigErr;
  ChooseDialog dialog(browser, ParentForDialog());
  RunModal(dialog.Widget(), [&] { return dialog.Done(); });
  if (!browser.Done()) browser.Cancel();
  return noErr;
}
