// A wrapping label for a view's text: always given its frame's width, it is
// laid out at that width only.
#pragma once

#include <gtk/gtk.h>

// A GtkLabel (it is one, with the label's look) whose width is its frame's,
// less what stands before it in the frame (the inset): it is measured at no
// other width, so that a long text is not laid out again at its narrowest
// and widest before the window is shown.
GtkWidget* FrameLabelNew();
void FrameLabelSetInset(GtkWidget* label, int inset);
// Whether it stands for where the user is (the current one of a list of
// steps): a screen reader finds it active, with the attribute "current".
void FrameLabelSetCurrent(GtkWidget* label, bool current);
bool FrameLabelIsCurrent(GtkWidget* label);
