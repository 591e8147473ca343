// The desktop's widgets for the controls beyond texts, images and buttons:
// a GtkProgressBar for a progress bar, a read-only GtkTextView in a scrolled
// window for a scrolling text. The toolbox keeps the value; these show it,
// and a scrolling text's wheel and scroll bar report where the user took it.
#pragma once

#include <Carbon/Carbon.h>
#include <gtk/gtk.h>

GtkWidget* MakeProgressWidget();
void UpdateProgressWidget(GtkWidget* widget, ControlRef view);

GtkWidget* MakeScrollingTextWidget(ControlRef view);
void UpdateScrollingTextWidget(GtkWidget* widget, ControlRef view);

// The widget inside a view's widget that takes the keyboard focus.
GtkWidget* FocusWidgetOf(GtkWidget* widget);
