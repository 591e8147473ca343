// A static text on the desktop: a label that wraps at its frame's width,
// and before it the marks the model gives the text, which show in any theme
// whatever its colours: the current one of a list of steps is bold, after a
// "▸"; a text that reports an outcome has the theme's icon of it
// (dialog-error, dialog-warning, dialog-information), named for a screen
// reader, and is in the theme's colour of it (a failure in its error colour).
#pragma once

#include <Carbon/Carbon.h>
#include <gtk/gtk.h>

GtkWidget* MakeStaticTextWidget();
void UpdateStaticTextWidget(GtkWidget* widget, ControlRef view);
// The label that shows the text; the mark before it and the icon of the outcome.
GtkWidget* StaticTextLabel(GtkWidget* widget);
GtkWidget* StaticTextMark(GtkWidget* widget);
GtkWidget* StaticTextIcon(GtkWidget* widget);
