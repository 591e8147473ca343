// Static texts on the desktop, with the marks of the current step and of an
// outcome.
#include "backends/gtk/StaticText.h"

#include <string>

#include "backends/gtk/FrameLabel.h"
#include "toolbox/AccessibleNames.h"
#include "toolbox/ViewModel.h"

namespace {

// Both the box's spacing and the gap counted into the label's inset; the two must stay equal, or
// the label is measured at a width it does not get.
constexpr int kGap = 4;
// An outcome's icon beside the first line of its text.
constexpr int kIconSize = 16;
// The style sheet in TakeCurrentStyle spells this name out in its selector, so the two change
// together.
constexpr const char* kCurrentClass = "toolbox-current";

const char* IconName(AlertType type) {
  switch (type) {
    case kAlertStopAlert:
      return "dialog-error";
    case kAlertCautionAlert:
      return "dialog-warning";
    case kAlertNoteAlert:
      return "dialog-information";
    default:
      // Null stands for no outcome: the caller then shows no icon and sets neither colour class.
      return nullptr;
  }
}

void SetClass(GtkWidget* widget, const char* name, bool on) {
  GtkStyleContext* style = gtk_widget_get_style_context(widget);
  if (on == static_cast<bool>(gtk_style_context_has_class(style, name))) return;
  if (on) {
    gtk_style_context_add_class(style, name);
  } else {
    gtk_style_context_remove_class(style, name);
  }
}

// The current step's weight, which every theme's font has.
void TakeCurrentStyle(GtkWidget* widget) {
  // Made at the first call and shared by all the marks and labels after it; it is kept as long as
  // the program runs.
  static GtkCssProvider* provider = [] {
    GtkCssProvider* css = gtk_css_provider_new();
    gtk_css_provider_load_from_data(css, "label.toolbox-current { font-weight: bold; }", -1,
                                    nullptr);
    return css;
  }();
  // A provider added to one widget's context does not reach its children, so the mark and the
  // label are each given it and the box is not.
  gtk_style_context_add_provider(gtk_widget_get_style_context(widget), GTK_STYLE_PROVIDER(provider),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
}

GtkWidget* Part(GtkWidget* widget, const char* name) {
  // The box holds plain pointers to its own children, good for as long as the box lives. A widget
  // that MakeStaticTextWidget did not make has none, and the result is null.
  return GTK_WIDGET(g_object_get_data(G_OBJECT(widget), name));
}

// What stands before the label, shown only when the model asks for it.
GtkWidget* Before(GtkWidget* box, GtkWidget* part, const char* name) {
  gtk_widget_set_valign(part, GTK_ALIGN_START);
  // WindowView calls gtk_widget_show_all on what it makes, which would bring up both marks; this
  // keeps them hidden until UpdateStaticTextWidget shows them.
  gtk_widget_set_no_show_all(part, TRUE);
  gtk_box_pack_start(GTK_BOX(box), part, FALSE, FALSE, 0);
  g_object_set_data(G_OBJECT(box), name, part);
  return part;
}

}  // namespace

GtkWidget* MakeStaticTextWidget() {
  GtkWidget* box = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, kGap);
  gtk_widget_set_name(box, "static-text");
  // The mark says visually what the label's state says to a screen reader.
  GtkWidget* mark = Before(box, gtk_label_new("\u25b8"), "mark");
  TakeCurrentStyle(mark);
  // The mark keeps the class for good, since it is seen only beside a current step; the label's
  // class comes and goes with the model.
  SetClass(mark, kCurrentClass, true);
  atk_object_set_role(gtk_widget_get_accessible(mark), ATK_ROLE_REDUNDANT_OBJECT);
  Before(box, gtk_image_new(), "icon");
  GtkWidget* label = FrameLabelNew();
  gtk_label_set_line_wrap(GTK_LABEL(label), TRUE);
  // A word longer than the line, such as a path, is broken inside, so that it cannot ask for more
  // width than the frame has.
  gtk_label_set_line_wrap_mode(GTK_LABEL(label), PANGO_WRAP_WORD_CHAR);
  gtk_label_set_xalign(GTK_LABEL(label), 0);
  gtk_label_set_yalign(GTK_LABEL(label), 0);
  gtk_widget_set_valign(label, GTK_ALIGN_START);
  TakeCurrentStyle(label);
  gtk_box_pack_start(GTK_BOX(box), label, TRUE, TRUE, 0);
  g_object_set_data(G_OBJECT(box), "label", label);
  return box;
}

GtkWidget* StaticTextLabel(GtkWidget* widget) {
  return Part(widget, "label");
}

GtkWidget* StaticTextMark(GtkWidget* widget) {
  return Part(widget, "mark");
}

GtkWidget* StaticTextIcon(GtkWidget* widget) {
  return Part(widget, "icon");
}

// Brings the parts in line with the model and may be called any number of times. The marks are
// shown or hidden first, because the inset at the end is reckoned from those that are visible.
void UpdateStaticTextWidget(GtkWidget* widget, ControlRef view) {
  GtkWidget* label = StaticTextLabel(widget);
  GtkWidget* mark = StaticTextMark(widget);
  GtkWidget* icon = StaticTextIcon(widget);
  if (view->text != gtk_label_get_text(GTK_LABEL(label)))
    gtk_label_set_text(GTK_LABEL(label), view->text.c_str());

  gtk_widget_set_visible(mark, view->current);
  SetClass(label, kCurrentClass, view->current);
  FrameLabelSetCurrent(label, view->current);

  // An outcome is marked where something is said of it.
  const char* iconName = view->text.empty() ? nullptr : IconName(view->alertType);
  if (iconName != nullptr) {
    const gchar* shown = nullptr;
    // A new image is empty, and its icon name may be asked for only once it holds one. Until then
    // `shown` stays null and the icon is set.
    if (gtk_image_get_storage_type(GTK_IMAGE(icon)) == GTK_IMAGE_ICON_NAME)
      gtk_image_get_icon_name(GTK_IMAGE(icon), &shown, nullptr);
    if (shown == nullptr || std::string(shown) != iconName) {
      gtk_image_set_from_icon_name(GTK_IMAGE(icon), iconName, GTK_ICON_SIZE_MENU);
      // Overrides the size that GTK_ICON_SIZE_MENU would give, so the icon is the same size in
      // every theme.
      gtk_image_set_pixel_size(GTK_IMAGE(icon), kIconSize);
      atk_object_set_name(gtk_widget_get_accessible(icon),
                          AccessibleKindName(view->alertType).c_str());
    }
  }
  gtk_widget_set_visible(icon, iconName != nullptr);
  // Both classes are set at each update, so a text that goes from a failure to a caution loses the
  // error colour as it gains the warning one. A note has its icon but neither class.
  SetClass(label, GTK_STYLE_CLASS_ERROR, iconName != nullptr && view->alertType == kAlertStopAlert);
  SetClass(label, GTK_STYLE_CLASS_WARNING,
           iconName != nullptr && view->alertType == kAlertCautionAlert);

  // The label keeps to what is left of the frame beside the marks.
  int inset = 0;
  for (GtkWidget* part : {mark, icon}) {
    // This reads the part's own flag and not whether it is on screen, so the inset is right before
    // the window is shown.
    if (!gtk_widget_get_visible(part)) continue;
    int width = 0;
    gtk_widget_get_preferred_width(part, nullptr, &width);
    // A mark 10 wide adds 14 and an icon 16 wide adds 20, so with both the label begins 34 into
    // the frame.
    inset += width + kGap;
  }
  // Also called with 0, which gives the label the whole frame back when the marks go.
  FrameLabelSetInset(label, inset);
}
