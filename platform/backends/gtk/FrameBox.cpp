// The container that holds one view at its frame's size.
#include "backends/gtk/FrameBox.h"

namespace {

// The parent comes first, as GObject's casts require. GObject zeroes a new instance, so a box is 0
// by 0 until FrameBoxSetSize.
struct FrameBox {
  GtkBin parent;
  int width;
  int height;
};

struct FrameBoxClass {
  GtkBinClass parent;
};

GType FrameBoxType();

FrameBox* Self(GtkWidget* widget) {
  return G_TYPE_CHECK_INSTANCE_CAST(widget, FrameBoxType(), FrameBox);
}

// Minimum and natural are the same, so a parent has no range to choose from, and the child is not
// asked.
void PreferredWidth(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = Self(widget)->width;
}

void PreferredHeight(GtkWidget* widget, gint* minimum, gint* natural) {
  *minimum = *natural = Self(widget)->height;
}

GtkSizeRequestMode RequestMode(GtkWidget*) {
  return GTK_SIZE_REQUEST_CONSTANT_SIZE;
}

void SizeAllocate(GtkWidget* widget, GtkAllocation* allocation) {
  gtk_widget_set_allocation(widget, allocation);
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(widget));
  if (child != nullptr && gtk_widget_get_visible(child)) {
    // GTK wants every widget measured before it is given a size.
    gint ignored = 0;
    gtk_widget_get_preferred_width(child, &ignored, nullptr);
    gtk_widget_get_preferred_height_for_width(child, allocation->width, &ignored, nullptr);
    // The box has no window of its own, so the child's allocation is in the same coordinates and
    // is passed on unchanged.
    gtk_widget_size_allocate(child, allocation);
  }
  gtk_widget_set_clip(widget, allocation);
}

gboolean Draw(GtkWidget* widget, cairo_t* cr) {
  // GTK has moved the origin to the widget's corner, so the clip starts at 0, 0. It must be set
  // before the parent class draws the child.
  cairo_rectangle(cr, 0, 0, gtk_widget_get_allocated_width(widget),
                  gtk_widget_get_allocated_height(widget));
  cairo_clip(cr);
  // The parent is looked up from the instance's own class, so this must stay a leaf type: for a
  // derived type the lookup would find this Draw again and never end.
  return GTK_WIDGET_CLASS(g_type_class_peek_parent(G_OBJECT_GET_CLASS(widget)))->draw(widget, cr);
}

void ClassInit(gpointer klass, gpointer) {
  GtkWidgetClass* widget = GTK_WIDGET_CLASS(klass);
  widget->get_preferred_width = PreferredWidth;
  widget->get_preferred_height = PreferredHeight;
  widget->get_request_mode = RequestMode;
  widget->size_allocate = SizeAllocate;
  widget->draw = Draw;
}

void InstanceInit(GTypeInstance* instance, gpointer) {
  gtk_widget_set_has_window(GTK_WIDGET(instance), FALSE);
}

GType FrameBoxType() {
  // A type name can be registered once only; the static keeps the result for later calls.
  static GType type =
      g_type_register_static_simple(GTK_TYPE_BIN, "ToolboxFrameBox", sizeof(FrameBoxClass),
                                    ClassInit, sizeof(FrameBox), InstanceInit, GTypeFlags(0));
  return type;
}

}  // namespace

GtkWidget* FrameBoxNew() {
  return GTK_WIDGET(g_object_new(FrameBoxType(), nullptr));
}

void FrameBoxSetSize(GtkWidget* box, int width, int height) {
  FrameBox* self = Self(box);
  // An unchanged size returns early, so repeated updates cause no new layout.
  if (self->width == width && self->height == height) return;
  self->width = width;
  self->height = height;
  // The child's own request follows the frame (a frame label's width is it).
  GtkWidget* child = gtk_bin_get_child(GTK_BIN(box));
  // Queuing on the child drops its cached request and those of its ancestors, this box included.
  // Queuing on the box alone would leave the child's old one in place.
  gtk_widget_queue_resize(child != nullptr ? child : box);
}

int FrameBoxWidth(GtkWidget* widget) {
  // The type is checked first because FrameLabel passes in whatever parent it has.
  if (!G_TYPE_CHECK_INSTANCE_TYPE(widget, FrameBoxType())) return -1;
  return Self(widget)->width;
}
