// The application's icon on the desktop. It is read from the bundle only
// when first shown, and a window gets it once it is on screen, at the sizes
// the window manager asks for: none of it delays a window's first showing.
#pragma once

#include <gtk/gtk.h>

// The icon scaled to size x size pixels (a new reference), or null when the
// bundle has none.
GdkPixbuf* AppIconAtSize(int size);
// Gives the window the icon once it is first mapped and its first frame is
// drawn.
void GiveIconOnceMapped(GtkWindow* window);
