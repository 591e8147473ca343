// The label that holds a static text's view at its frame's width.
#include "backends/gtk/FrameLabel.h"

#include "backends/gtk/FrameBox.h"

namespace {

struct FrameLabel {
  GtkLabel parent;
};

struct FrameLabelClass {
  GtkLabelClass parent;
};

GType FrameLabelType();

// Peeking creates no class, but the label's class exists by the time these methods run, since the
// derived class needs it.
GtkWidgetClass* LabelClass() {
  return GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_LABEL));
}

// The frame's width, or -1 outside a frame.
int FrameWidth(GtkWidget* widget) {
  // Only the direct parent counts: a label nested deeper in a frame box is measured as a plain
  // label.
  GtkWidget* parent = gtk_widget_get_parent(widget);
  return parent == nullptr ? -1 : FrameBoxWidth(parent);
}

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  int width = FrameWidth(widget);
  if (width < 0) {
    LabelClass()->get_preferred_width(widget, minimum, natural);
    return;
  }
  *minimum = *natural = width;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  int width = FrameWidth(widget);
  if (width < 0) {
    LabelClass()->get_preferred_height(widget, minimum, natural);
    return;
  }
  // GTK asks for a height without naming a width; the answer is the height at the frame's width.
  // In a frame 200 wide, the text is wrapped at 200 and its lines give the height.
  LabelClass()->get_preferred_height_for_width(widget, width, minimum, natural);
}

void ClassInit(gpointer klass, gpointer) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = PreferredWidth;
  widget->get_preferred_height = PreferredHeight;
  // Styled as any label is.
  gtk_widget_class_set_css_name(widget, "label");
}

GType FrameLabelType() {
  static GType type =
      g_type_register_static_simple(GTK_TYPE_LABEL, "ToolboxFrameLabel", sizeof(FrameLabelClass),
                                    ClassInit, sizeof(FrameLabel), nullptr, GTypeFlags(0));
  return type;
}

}  // namespace

// The label starts with GtkLabel's defaults, under which text does not wrap until wrapping is
// turned on.
GtkWidget* FrameLabelNew() {
  return GTK_WIDGET(g_object_new(FrameLabelType(), nullptr));
}
