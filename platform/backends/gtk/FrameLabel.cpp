// The label that holds a static text's view at its frame's width.
#include "backends/gtk/FrameLabel.h"

#include <gtk/gtk-a11y.h>

#include <algorithm>

#include "backends/gtk/FrameBox.h"

namespace {

struct FrameLabel {
  GtkLabel parent;
  int inset;
  bool current;
};

struct FrameLabelClass {
  GtkLabelClass parent;
};

// What a screen reader is told of it: a label's, and where it is current,
// what a web page's aria-current tells: the state active (which a label
// that takes no focus and no selection has for this alone) and the
// attribute current.
struct FrameLabelAccessible {
  GtkLabelAccessible parent;
};

struct FrameLabelAccessibleClass {
  GtkLabelAccessibleClass parent;
};

GType FrameLabelType();

FrameLabel* Self(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, FrameLabelType(), FrameLabel);
}

// Peeking creates no class, but the label's class exists by the time these methods run, since the
// derived class needs it.
GtkWidgetClass* LabelClass() {
  return GTK_WIDGET_CLASS(g_type_class_peek(GTK_TYPE_LABEL));
}

AtkObjectClass* LabelAccessibleClass() {
  return ATK_OBJECT_CLASS(g_type_class_peek(GTK_TYPE_LABEL_ACCESSIBLE));
}

// The width of the frame it stands in, less its inset; -1 outside a frame.
int FrameWidth(GtkWidget* widget) {
  for (GtkWidget* up = gtk_widget_get_parent(widget); up != nullptr;
       up = gtk_widget_get_parent(up)) {
    int width = FrameBoxWidth(up);
    if (width >= 0) return std::max(0, width - Self(widget)->inset);
  }
  return -1;
}

void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  int width = FrameWidth(widget);
  if (width < 0) {
    LabelClass()->get_preferred_width(widget, minimum, natural);
    return;
  }
  *minimum = *natural = width;
}

// Asked for its width at a height (as a box of the label and its marks
// asks), the same: GtkLabel's own answer lays the text out at its widest
// and its narrowest.
void PreferredWidthForHeight(GtkWidget* widget, gint height, gint* minimum, gint* natural) {
  int width = FrameWidth(widget);
  if (width < 0) {
    LabelClass()->get_preferred_width_for_height(widget, height, minimum, natural);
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

bool IsCurrent(AtkObject* accessible) {
  GtkWidget* widget = gtk_accessible_get_widget(GTK_ACCESSIBLE(accessible));
  return widget != nullptr && FrameLabelIsCurrent(widget);
}

AtkStateSet* RefStateSet(AtkObject* accessible) {
  AtkStateSet* states = LabelAccessibleClass()->ref_state_set(accessible);
  if (IsCurrent(accessible)) atk_state_set_add_state(states, ATK_STATE_ACTIVE);
  return states;
}

AtkAttributeSet* GetAttributes(AtkObject* accessible) {
  AtkAttributeSet* attributes = LabelAccessibleClass()->get_attributes
                                    ? LabelAccessibleClass()->get_attributes(accessible)
                                    : nullptr;
  if (!IsCurrent(accessible)) return attributes;
  auto* current = static_cast<AtkAttribute*>(g_malloc(sizeof(AtkAttribute)));
  current->name = g_strdup("current");
  current->value = g_strdup("true");
  return g_slist_append(attributes, current);
}

void AccessibleClassInit(gpointer klass, gpointer) {
  AtkObjectClass* accessible = ATK_OBJECT_CLASS(klass);
  accessible->ref_state_set = RefStateSet;
  accessible->get_attributes = GetAttributes;
}

GType FrameLabelAccessibleType() {
  static GType type = g_type_register_static_simple(
      GTK_TYPE_LABEL_ACCESSIBLE, "ToolboxFrameLabelAccessible", sizeof(FrameLabelAccessibleClass),
      AccessibleClassInit, sizeof(FrameLabelAccessible), nullptr, GTypeFlags(0));
  return type;
}

void ClassInit(gpointer klass, gpointer) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = PreferredWidth;
  widget->get_preferred_width_for_height = PreferredWidthForHeight;
  widget->get_preferred_height = PreferredHeight;
  // Styled as any label is.
  gtk_widget_class_set_css_name(widget, "label");
  gtk_widget_class_set_accessible_type(widget, FrameLabelAccessibleType());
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

void FrameLabelSetInset(GtkWidget* label, int inset) {
  if (Self(label)->inset == inset) return;
  Self(label)->inset = inset;
  gtk_widget_queue_resize(label);
}

void FrameLabelSetCurrent(GtkWidget* label, bool current) {
  if (Self(label)->current == current) return;
  Self(label)->current = current;
  atk_object_notify_state_change(gtk_widget_get_accessible(label), ATK_STATE_ACTIVE, current);
}

bool FrameLabelIsCurrent(GtkWidget* label) {
  return G_TYPE_CHECK_INSTANCE_TYPE(label, FrameLabelType()) && Self(label)->current;
}
