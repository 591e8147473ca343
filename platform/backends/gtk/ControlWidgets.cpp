// Progress bars and scrolling texts on the desktop.
#include "backends/gtk/ControlWidgets.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "backends/gtk/GtkBackend.h"
#include "toolbox/Input.h"
#include "toolbox/WindowModel.h"

namespace {

// Set while the model's value is being shown, so that it is not taken for
// the user's scrolling.
constexpr const char* kShowingKey = "toolbox-showing";

// A text view scrolls by itself, so the scrolled window holds it directly, with no viewport
// between them.
GtkTextView* TextViewOf(GtkWidget* scrolled) {
  return GTK_TEXT_VIEW(gtk_bin_get_child(GTK_BIN(scrolled)));
}

// The line at the top for a position of the scroll bar, and back.
SInt32 LineAt(GtkAdjustment* adjustment, ControlRef view) {
  double room = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
  // Text that fits, or is not laid out yet, has no room to scroll; this also keeps the division
  // below from dividing by zero.
  if (room <= 0 || view->maximum <= 0) return 0;
  return static_cast<SInt32>(
      std::lround(gtk_adjustment_get_value(adjustment) / room * view->maximum));
}

void ShowLine(GtkAdjustment* adjustment, ControlRef view) {
  if (LineAt(adjustment, view) == view->value) return;
  double room = gtk_adjustment_get_upper(adjustment) - gtk_adjustment_get_page_size(adjustment);
  double share = view->maximum <= 0 ? 0 : double(view->value) / view->maximum;
  // gtk_adjustment_set_value calls OnScrolled before it returns, so the mark has to be set just
  // before it and cleared just after.
  g_object_set_data(G_OBJECT(adjustment), kShowingKey, GINT_TO_POINTER(1));
  gtk_adjustment_set_value(adjustment, share * std::max(0.0, room));
  g_object_set_data(G_OBJECT(adjustment), kShowingKey, nullptr);
}

void OnScrolled(GtkAdjustment* adjustment, gpointer data) {
  if (g_object_get_data(G_OBJECT(adjustment), kShowingKey) != nullptr) return;
  auto* view = static_cast<ControlRef>(data);
  SInt32 line = LineAt(adjustment, view);
  // A movement within the same line changes nothing in the model and is not reported.
  if (line == view->value) return;
  InputScrollControl(view, line);
  if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
}

// Once the text is laid out (or laid out again), the model's line is shown.
void OnRangeChanged(GtkAdjustment* adjustment, gpointer data) {
  ShowLine(adjustment, static_cast<ControlRef>(data));
}

gboolean OnPressed(GtkWidget*, GdkEventButton*, gpointer data) {
  auto* view = static_cast<ControlRef>(data);
  // A click in the text that already has the focus is not reported again. The FALSE below lets the
  // text view handle the press too, as for selecting text.
  if (view->window->focus != view) {
    InputClickControl(view);
    if (GtkBackend* backend = TheGtkBackend()) backend->NoteInput();
  }
  return FALSE;
}

// A text view that cannot be edited shows no caret, so the focus is shown on
// its frame: the theme's colour of a selection, which every theme has.
gboolean OnFocusChanged(GtkWidget* text, GdkEventFocus* event, gpointer) {
  // The class goes on the scrolled window around the text, which is what the style rule in
  // TakeFocusStyle selects.
  GtkStyleContext* style = gtk_widget_get_style_context(gtk_widget_get_parent(text));
  if (event->in) {
    gtk_style_context_add_class(style, "toolbox-focused");
  } else {
    gtk_style_context_remove_class(style, "toolbox-focused");
  }
  return FALSE;
}

void TakeFocusStyle(GtkWidget* scrolled) {
  // Made on the first call and shared by all the scrolling texts after that.
  static GtkCssProvider* provider = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css,
                                    "scrolledwindow.toolbox-focused {"
                                    " border-color: @theme_selected_bg_color;"
                                    " box-shadow: 0 0 0 1px @theme_selected_bg_color; }",
                                    -1, nullptr);
    return css;
  }();
  // A provider added to one widget's style context styles that widget alone, so this has to be
  // done for every scrolled window made.
  gtk_style_context_add_provider(gtk_widget_get_style_context(scrolled),
                                 GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

}  // namespace

GtkWidget* MakeProgressWidget() {
  GtkWidget* bar = gtk_progress_bar_new();
  gtk_progress_bar_set_show_text(GTK_PROGRESS_BAR(bar), TRUE);
  gtk_widget_set_valign(bar, GTK_ALIGN_CENTER);
  return bar;
}

void UpdateProgressWidget(GtkWidget* widget, ControlRef view) {
  GtkProgressBar* bar = GTK_PROGRESS_BAR(widget);
  if (view->indeterminate) {
    // With no text set GTK would write its own percentage over the bar; an empty one keeps it
    // blank. Each update moves the pulse one step, so the bar moves only as often as it is
    // updated.
    gtk_progress_bar_set_text(bar, "");
    gtk_progress_bar_pulse(bar);
    return;
  }
  long range = static_cast<long>(view->maximum) - view->minimum;
  // From 10 to 60 a value of 35 is 25 / 50 = 0.5, shown as "50 %". An empty or reversed range
  // counts as nothing done.
  double done = range <= 0 ? 0 : double(view->value - view->minimum) / double(range);
  gtk_progress_bar_set_fraction(bar, done);
  // The cast cuts off the fraction, so 0.999 still reads "99 %" and "100 %" waits for the end.
  std::string percent = std::to_string(static_cast<int>(done * 100)) + " %";
  gtk_progress_bar_set_text(bar, percent.c_str());
}

GtkWidget* MakeScrollingTextWidget(ControlRef view) {
  GtkWidget* scrolled = gtk_scrolled_window_new(nullptr, nullptr);
  // The lines wrap, so there is nothing to scroll sideways. The vertical bar is always there, so
  // its coming and going cannot change the width and wrap the text anew.
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(scrolled), GTK_POLICY_NEVER,
                                 GTK_POLICY_ALWAYS);
  gtk_scrolled_window_set_shadow_type(GTK_SCROLLED_WINDOW(scrolled), GTK_SHADOW_IN);
  GtkWidget* text = gtk_text_view_new();
  gtk_text_view_set_editable(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_cursor_visible(GTK_TEXT_VIEW(text), FALSE);
  gtk_text_view_set_wrap_mode(GTK_TEXT_VIEW(text), GTK_WRAP_WORD_CHAR);
  gtk_text_view_set_left_margin(GTK_TEXT_VIEW(text), 6);
  gtk_text_view_set_right_margin(GTK_TEXT_VIEW(text), 6);
  gtk_text_view_set_top_margin(GTK_TEXT_VIEW(text), 4);
  gtk_container_add(GTK_CONTAINER(scrolled), text);
  GtkAdjustment* adjustment = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(scrolled));
  // The handlers keep the bare view pointer, so the view must live as long as these widgets can
  // emit signals.
  g_signal_connect(adjustment, "value-changed", G_CALLBACK(OnScrolled), view);
  g_signal_connect(adjustment, "changed", G_CALLBACK(OnRangeChanged), view);
  g_signal_connect(text, "button-press-event", G_CALLBACK(OnPressed), view);
  g_signal_connect(text, "focus-in-event", G_CALLBACK(OnFocusChanged), nullptr);
  g_signal_connect(text, "focus-out-event", G_CALLBACK(OnFocusChanged), nullptr);
  TakeFocusStyle(scrolled);
  return scrolled;
}

void UpdateScrollingTextWidget(GtkWidget* widget, ControlRef view) {
  GtkTextBuffer* buffer = gtk_text_view_get_buffer(TextViewOf(widget));
  GtkTextIter start, end;
  gtk_text_buffer_get_bounds(buffer, &start, &end);
  gchar* shown = gtk_text_buffer_get_text(buffer, &start, &end, FALSE);
  // Replacing the text would lose the user's selection and the scroll position, so it is done only
  // when the text differs.
  if (view->text != shown) gtk_text_buffer_set_text(buffer, view->text.c_str(), -1);
  g_free(shown);
  // New text may not be laid out yet, and the range is then still the old one; OnRangeChanged
  // shows the line again once it changes.
  ShowLine(gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(widget)), view);
}

GtkWidget* FocusWidgetOf(GtkWidget* widget) {
  // The scrolled window is only a frame here, so the text view inside takes the focus. Any other
  // widget, or null, comes back as it is.
  if (widget != nullptr && GTK_IS_SCROLLED_WINDOW(widget))
    return gtk_bin_get_child(GTK_BIN(widget));
  return widget;
}
