// A box of a fixed size that gives its one child exactly that size and clips
// it there: a view is placed at its frame, whatever size its widget would
// rather have (a wrapping label asks for its height at its narrowest width).
#pragma once

#include <gtk/gtk.h>

GtkWidget* FrameBoxNew();
void FrameBoxSetSize(GtkWidget* box, int width, int height);
// The width a frame box gives its child, or -1 when WIDGET is not one.
int FrameBoxWidth(GtkWidget* widget);
