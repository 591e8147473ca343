// Standard alerts as modal message dialogs; their keys, buttons and close
// box go to the alert's session.
#include <algorithm>
#include <map>

#include "backends/gtk/GtkBackend.h"
#include "backends/gtk/GtkKeys.h"
#include "toolbox/AlertSession.h"

namespace {

GtkMessageType MessageType(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return GTK_MESSAGE_ERROR;
    case kAlertCautionAlert:
      return GTK_MESSAGE_WARNING;
    case kAlertNoteAlert:
      return GTK_MESSAGE_INFO;
    default:
      return GTK_MESSAGE_OTHER;
  }
}

const char* IconName(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return "dialog-error";
    case kAlertCautionAlert:
      return "dialog-warning";
    case kAlertNoteAlert:
      return "dialog-information";
    default:
      return nullptr;
  }
}

// Left to right as desktop users expect it: the other button far left, then
// cancel, the affirmative one at the right.
int Place(DialogItemIndex item) {
  switch (item) {
    case kAlertStdAlertOtherButton:
      return 0;
    case kAlertStdAlertCancelButton:
      return 1;
    default:
      return 2;
  }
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

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* state = static_cast<AlertState*>(data);
  if (response > 0) state->session->Press(static_cast<DialogItemIndex>(response));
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

}  // namespace

void GtkBackend::RunAlert(AlertSession& session) {
  const AlertModel& alert = session.Model();
  if (mDisplayGone || alert.buttons.empty()) return;
  GtkWindow* parent = ParentForDialog();
  GtkWidget* dialog = gtk_message_dialog_new(parent, GTK_DIALOG_MODAL, MessageType(alert.type),
                                             GTK_BUTTONS_NONE, "%s", alert.message.c_str());
  if (alert.hasExplanation && !alert.explanation.empty())
    gtk_message_dialog_format_secondary_text(GTK_MESSAGE_DIALOG(dialog), "%s",
                                             alert.explanation.c_str());
  if (const char* icon = IconName(alert.type)) {
    // Message dialogs no longer show their type's icon by themselves; the
    // image they still take is the one way to give it.
    GtkWidget* image = gtk_image_new_from_icon_name(icon, GTK_ICON_SIZE_DIALOG);
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    gtk_message_dialog_set_image(GTK_MESSAGE_DIALOG(dialog), image);
    G_GNUC_END_IGNORE_DEPRECATIONS
    gtk_widget_show(image);
  }
  gtk_window_set_title(GTK_WINDOW(dialog), "");
  if (parent == nullptr) gtk_window_set_position(GTK_WINDOW(dialog), GTK_WIN_POS_CENTER);
  gtk_window_set_deletable(GTK_WINDOW(dialog), session.CanClose());

  std::vector<AlertButton> buttons = alert.buttons;
  std::stable_sort(buttons.begin(), buttons.end(), [](const AlertButton& a, const AlertButton& b) {
    return Place(a.item) < Place(b.item);
  });
  AlertState state;
  state.session = &session;
  for (const AlertButton& each : buttons) {
    // Made by hand so that an underscore in a title stays an underscore.
    GtkWidget* button = gtk_button_new_with_label(each.title.c_str());
    gtk_widget_set_can_default(button, TRUE);
    gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, each.item);
    gtk_widget_show(button);
    for (size_t i = 0; i < alert.buttons.size(); ++i) {
      if (alert.buttons[i].item == each.item) state.buttons[i] = button;
    }
    if (each.item == alert.defaultItem) {
      gtk_style_context_add_class(gtk_widget_get_style_context(button), "suggested-action");
      gtk_widget_grab_default(button);
    }
  }
  state.ShowFocus();

  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &state);
  g_signal_connect(dialog, "key-press-event", G_CALLBACK(OnKeyPress), &state);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &state);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &state);
  gtk_widget_show(dialog);
  RunModal(GTK_WINDOW(dialog), [&] { return session.Done() || state.destroyed; });
  if (!state.destroyed) {
    g_signal_handlers_disconnect_by_data(dialog, &state);
    gtk_widget_destroy(dialog);
  }
}
