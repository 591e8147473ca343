// Standard alerts as the message dialogs desktop users know: titled with the
// application's name; its icon on a note, a caution or stop sign otherwise;
// the message in bold above the explanation, both wrapped to a readable
// width, the dialog no wider than they need; the buttons at their titles'
// widths, right-aligned, the affirmative one last. Keys, clicks and the
// close box go to the alert's session.
#include <algorithm>
#include <map>

#include "backends/gtk/AppIcon.h"
#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/GtkKeys.h"
#include "toolbox/AccessibleNames.h"
#include "toolbox/AlertSession.h"
#include "toolbox/ApplicationInfo.h"

namespace {

// About the width of a paragraph that reads well, in characters.
constexpr int kReadableWidth = 50;
constexpr int kIconSize = 48;
// The narrowest button: "OK" alone would be a small square.
constexpr int kButtonMinimumWidth = 80;

GtkWidget* KindIcon(AlertType type) {
  switch (type) {
    case kAlertNoteAlert:
      if (GdkPixbuf* icon = AppIconAtSize(kIconSize)) {
        GtkWidget* image = gtk_image_new_from_pixbuf(icon);
        g_object_unref(icon);
        gtk_widget_set_name(image, "application-icon");
        return image;
      }
      return gtk_image_new_from_icon_name("dialog-information", GTK_ICON_SIZE_DIALOG);
    case kAlertCautionAlert:
      return gtk_image_new_from_icon_name("dialog-warning", GTK_ICON_SIZE_DIALOG);
    case kAlertStopAlert:
      return gtk_image_new_from_icon_name("dialog-error", GTK_ICON_SIZE_DIALOG);
    default:
      return nullptr;
  }
}

// The alert's icon, named by its kind for a screen reader.
GtkWidget* Icon(AlertType type) {
  GtkWidget* icon = KindIcon(type);
  if (icon != nullptr)
    atk_object_set_name(gtk_widget_get_accessible(icon), AccessibleKindName(type).c_str());
  return icon;
}

GtkWidget* Paragraph(const std::string& text, bool heading) {
  GtkWidget* label = gtk_label_new(text.c_str());
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_max_width_chars(GTK_LABEL(label), kReadableWidth);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_widget_set_halign(label, GTK_ALIGN_START);
  if (heading) {
    PangoAttrList* attributes = pango_attr_list_new();
    pango_attr_list_insert(attributes, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
    pango_attr_list_insert(attributes, pango_attr_scale_new(PANGO_SCALE_LARGE));
    gtk_label_set_attributes(GTK_LABEL(label), attributes);
    pango_attr_list_unref(attributes);
  }
  return label;
}

struct AlertState {
  AlertSession* session = nullptr;
  std::map<size_t, GtkWidget*> buttons;  // by index in the model's buttons
  bool destroyed = false;

  // The keyboard focus on the session's focused button.
  void ShowFocus() {
    auto found = buttons.find(session->Focus());
    if (found != buttons.end() && !gtk_widget_is_focus(found->second))
      gtk_widget_grab_focus(found->second);
  }
};

void OnClicked(GtkButton* button, gpointer data) {
  auto* state = static_cast<AlertState*>(data);
  gpointer item = g_object_get_data(G_OBJECT(button), "alert-item");
  state->session->Press(static_cast<DialogItemIndex>(GPOINTER_TO_INT(item)));
}

gboolean OnKeyPress(GtkWidget*, GdkEventKey* event, gpointer data) {
  auto* state = static_cast<AlertState*>(data);
  KeyPress key;
  if (!KeyFromGdk(event, &key)) return FALSE;
  state->session->Key(key);
  if (!state->session->Done()) state->ShowFocus();
  return TRUE;
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer data) {
  static_cast<AlertState*>(data)->session->Close();
  return TRUE;  // the dialog is taken down once the session is done
}

void OnDestroy(GtkWidget*, gpointer data) {
  static_cast<AlertState*>(data)->destroyed = true;
}

GtkWidget* ButtonRow(const AlertModel& alert, AlertState& state) {
  GtkWidget* row = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(row, GTK_ALIGN_END);
  // Left to right as desktop users expect it: the other button far left,
  // then cancel, the affirmative one at the right.
  for (size_t index : ButtonsLeftToRight(alert)) {
    const AlertButton& each = alert.buttons[index];
    // Made by hand so that an underscore in a title stays an underscore.
    GtkWidget* button = gtk_button_new_with_label(each.title.c_str());
    gtk_widget_set_size_request(button, kButtonMinimumWidth, -1);
    gtk_widget_set_can_default(button, TRUE);
    g_object_set_data(G_OBJECT(button), "alert-item", GINT_TO_POINTER(each.item));
    g_signal_connect(button, "clicked", G_CALLBACK(OnClicked), &state);
    gtk_box_pack_start(GTK_BOX(row), button, FALSE, FALSE, 0);
    state.buttons[index] = button;
    if (each.item == alert.defaultItem)
      gtk_style_context_add_class(gtk_widget_get_style_context(button), "suggested-action");
  }
  return row;
}

}  // namespace

void GtkBackend::RunAlert(AlertSession& session) {
  const AlertModel& alert = session.Model();
  if (mDisplayGone || alert.buttons.empty()) return;
  GtkWindow* parent = ParentForDialog();
  GtkWidget* dialog = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  GtkWindow* window = GTK_WINDOW(dialog);
  gtk_widget_set_name(dialog, "alert");
  gtk_window_set_title(window, ApplicationName().c_str());
  // A screen reader announces it as an alert, by what it says.
  AtkObject* accessible = gtk_widget_get_accessible(dialog);
  atk_object_set_role(accessible, ATK_ROLE_ALERT);
  atk_object_set_description(accessible, alert.message.c_str());
  gtk_window_set_type_hint(window, GDK_WINDOW_TYPE_HINT_DIALOG);
  gtk_window_set_modal(window, TRUE);
  gtk_window_set_resizable(window, FALSE);
  gtk_window_set_skip_taskbar_hint(window, parent != nullptr);
  if (parent != nullptr) {
    gtk_window_set_transient_for(window, parent);
    gtk_window_set_position(window, GTK_WIN_POS_CENTER_ON_PARENT);
  } else {
    gtk_window_set_position(window, GTK_WIN_POS_CENTER);
  }
  gtk_window_set_deletable(window, session.CanClose());

  GtkWidget* body = gtk_box_new(GTK_ORIENTATION_VERTICAL, 18);
  gtk_container_set_border_width(GTK_CONTAINER(body), 18);
  GtkWidget* top = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  if (GtkWidget* icon = Icon(alert.type)) {
    gtk_widget_set_valign(icon, GTK_ALIGN_START);
    gtk_box_pack_start(GTK_BOX(top), icon, FALSE, FALSE, 0);
  }
  GtkWidget* texts = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_box_pack_start(GTK_BOX(texts), Paragraph(alert.message, true), FALSE, FALSE, 0);
  if (alert.hasExplanation && !alert.explanation.empty())
    gtk_box_pack_start(GTK_BOX(texts), Paragraph(alert.explanation, false), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(top), texts, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(body), top, TRUE, TRUE, 0);

  AlertState state;
  state.session = &session;
  gtk_box_pack_end(GTK_BOX(body), ButtonRow(alert, state), FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(dialog), body);
  gtk_widget_show_all(body);
  for (auto& [index, button] : state.buttons) {
    if (alert.buttons[index].item == alert.defaultItem) gtk_widget_grab_default(button);
  }
  state.ShowFocus();

  g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKeyPress), &state);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &state);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &state);
  GiveIconOnceMapped(window);
  gtk_widget_show(dialog);
  RunModal(window, [&] { return session.Done() || state.destroyed; });
  if (!state.destroyed) {
    g_signal_handlers_disconnect_by_data(dialog, &state);
    for (auto& [index, button] : state.buttons)
      g_signal_handlers_disconnect_by_data(button, &state);
    gtk_widget_destroy(dialog);
  }
}
