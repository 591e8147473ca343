// A wrapping label for a view's text: always given its frame's width, it is
// laid out at that width only.
#pragma once

#include <gtk/gtk.h>

// A GtkLabel (it is one, with the label's look) whose width is its frame's:
// it is measured at no other width, so that a long text is not laid out
// again at its narrowest and widest before the window is shown.
GtkWidget* FrameLabelNew();
