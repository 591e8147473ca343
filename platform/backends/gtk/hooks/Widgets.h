// What the desktop's test hooks (TestHooks.h) find among the widgets and
// how they act on them as a user's keyboard and pointer would.
#pragma once

#include <gtk/gtk.h>

#include <string>

namespace hooks {

// A button's label, or its tooltip when it shows only an icon.
std::string ButtonText(GtkWidget* button);
// The name of a choose dialog's place button, or empty for any other widget.
std::string PlaceName(GtkWidget* button);

// The first visible widget under top, in tree order, of that type; of a
// button, the one with that text (a place by its name when `place`).
GtkWidget* FindOfType(GtkWidget* top, GType type, const std::string& text = "", bool place = false);
// The first visible widget under top with that widget name.
GtkWidget* FindNamed(GtkWidget* top, const std::string& name);
// A visible label or button that shows the text.
GtkWidget* FindText(GtkWidget* top, const std::string& text);
// The row of a list whose name column shows `name`, or null; freed by the caller.
GtkTreePath* FindRow(GtkTreeView* list, const std::string& name);
// The name shown in a list's selected row, or empty.
std::string SelectedRow(GtkTreeView* list);

// A key press and release, as the keyboard sends them to the window.
void SendKey(GtkWindow* window, guint key, GdkModifierType modifiers);

}  // namespace hooks
