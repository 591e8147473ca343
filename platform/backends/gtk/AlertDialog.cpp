// Standard alerts as modal message dialogs.
#include <algorithm>

#include "backends/gtk/GtkBackend.h"
#include "toolbox/AlertModel.h"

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
  const AlertModel* model;
  DialogItemIndex answer = 0;
  bool destroyed = false;
};

void OnResponse(GtkDialog*, gint response, gpointer data) {
  auto* state = static_cast<AlertState*>(data);
  if (response > 0) {
    state->answer = static_cast<DialogItemIndex>(response);
  } else if (response == GTK_RESPONSE_DELETE_EVENT) {
    // Escape or the close box count as the cancel button, where there is one.
    state->answer = state->model->cancelItem;
  }
}

gboolean OnDelete(GtkWidget*, GdkEvent*, gpointer) {
  return TRUE;  // the dialog stays; OnResponse has answered or ignored it
}

void OnDestroy(GtkWidget*, gpointer data) {
  static_cast<AlertState*>(data)->destroyed = true;
}

}  // namespace

DialogItemIndex GtkBackend::RunAlert(const AlertModel& alert) {
  if (mDisplayGone || alert.buttons.empty()) return 0;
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
  gtk_window_set_deletable(GTK_WINDOW(dialog), alert.cancelItem != 0);

  std::vector<AlertButton> buttons = alert.buttons;
  std::stable_sort(buttons.begin(), buttons.end(), [](const AlertButton& a, const AlertButton& b) {
    return Place(a.item) < Place(b.item);
  });
  GtkWidget* defaultButton = nullptr;
  for (const AlertButton& each : buttons) {
    // Made by hand so that an underscore in a title stays an underscore.
    GtkWidget* button = gtk_button_new_with_label(each.title.c_str());
    gtk_widget_set_can_default(button, TRUE);
    gtk_dialog_add_action_widget(GTK_DIALOG(dialog), button, each.item);
    gtk_widget_show(button);
    if (each.item == alert.defaultItem) defaultButton = button;
  }
  if (defaultButton != nullptr) {
    gtk_style_context_add_class(gtk_widget_get_style_context(defaultButton), "suggested-action");
    gtk_widget_grab_default(defaultButton);
    gtk_widget_grab_focus(defaultButton);
  }

  AlertState state{&alert};
  g_signal_connect(dialog, "response", G_CALLBACK(OnResponse), &state);
  g_signal_connect(dialog, "delete-event", G_CALLBACK(OnDelete), &state);
  g_signal_connect(dialog, "destroy", G_CALLBACK(OnDestroy), &state);
  gtk_widget_show(dialog);
  RunModal(GTK_WINDOW(dialog), [&] { return state.answer != 0 || state.destroyed; });
  if (!state.destroyed) {
    g_signal_handlers_disconnect_by_data(dialog, &state);
    gtk_widget_destroy(dialog);
  }
  return state.answer;
}
